#!/usr/bin/python3
"""A bare WebKitGTK window for the book tests, driven over stdin and stdout.

Usage: book-viewer.py [--width W] [--height H] [--reduced-motion] [--init FILE]

FILE holds script run at document start in every frame. The viewer reads one
JSON command per line on stdin and answers each with one line
"VIEWER {json}" on stdout, carrying the command's id:

  {"id": 1, "op": "load", "url": U}        loads U; answers once it has loaded
  {"id": 2, "op": "call", "body": B}        runs B as the body of an async
                                            function in the top frame; answers
                                            {"value": its JSON result}
  {"id": 3, "op": "snapshot"}               answers {"png": base64} of what
                                            the window shows on the X server
  {"id": 4, "op": "window"}                 answers {"xid": X window id}
  {"id": 5, "op": "requests"}               answers {"uris": every resource
                                            the view asked for}
  {"id": 6, "op": "popups"}                 answers {"uris": the address of
                                            every new window the page asked
                                            for; none is opened}

Input comes from the X server (xdotool), as a user's would. WebKit writes the
page's console to stdout as well ("CONSOLE ..."). Quits by itself after five
minutes so a failing test never leaves it behind.
"""
import argparse
import base64
import json
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
gi.require_version('GdkX11', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import Gdk, GdkX11, GLib, Gtk, WebKit2  # noqa: E402,F401


def reply(command, **fields):
    fields['id'] = command['id']
    print('VIEWER ' + json.dumps(fields), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--width', type=int, default=1000)
    parser.add_argument('--height', type=int, default=760)
    parser.add_argument('--reduced-motion', action='store_true')
    parser.add_argument('--init')
    args = parser.parse_args()

    # WebKitGTK answers prefers-reduced-motion from this GTK setting.
    Gtk.Settings.get_default().set_property('gtk-enable-animations', not args.reduced_motion)

    content = WebKit2.UserContentManager()
    if args.init:
        with open(args.init, encoding='utf-8') as source:
            content.add_script(WebKit2.UserScript.new(
                source.read(), WebKit2.UserContentInjectedFrames.ALL_FRAMES,
                WebKit2.UserScriptInjectionTime.START, None, None))
    settings = WebKit2.Settings()
    settings.set_enable_write_console_messages_to_stdout(True)
    settings.set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    # Ephemeral: nothing a book stores (its sound preference) outlives the view.
    view = WebKit2.WebView(settings=settings, user_content_manager=content, is_ephemeral=True)

    window = Gtk.Window(title='Book viewer')
    window.set_default_size(args.width, args.height)
    window.add(view)
    window.connect('destroy', Gtk.main_quit)
    window.show_all()
    view.grab_focus()

    requested = []
    view.connect('resource-load-started', lambda _view, resource, _request: requested.append(resource.get_uri()))
    loading = []

    popups = []

    def on_create(_view, action):
        popups.append(action.get_request().get_uri())
        return None
    view.connect('create', on_create)

    # Xvfb has no window manager to take a window to full screen when WebKit
    # asks GTK for it; the viewer does what one would: the window covers the
    # screen while a page is full screen, and gets its size back after.
    def on_enter_fullscreen(_view):
        screen = window.get_screen()
        window.move(0, 0)
        window.resize(screen.get_width(), screen.get_height())
        return False

    def on_leave_fullscreen(_view):
        window.resize(args.width, args.height)
        return False
    view.connect('enter-fullscreen', on_enter_fullscreen)
    view.connect('leave-fullscreen', on_leave_fullscreen)

    def on_load(_view, event):
        if event == WebKit2.LoadEvent.FINISHED and loading:
            reply(loading.pop(0))
    view.connect('load-changed', on_load)

    def on_called(source, result, command):
        try:
            value = source.call_async_javascript_function_finish(result)
            reply(command, value=json.loads(value.to_json(0) or 'null'))
        except GLib.Error as error:
            reply(command, error=error.message)

    # What the X server shows in the window: the pixels a user would see.
    def snapshot(command):
        allocation = view.get_allocation()
        pixbuf = Gdk.pixbuf_get_from_window(window.get_window(), allocation.x, allocation.y,
                                            allocation.width, allocation.height)
        ok, data = pixbuf.save_to_bufferv('png', [], [])
        reply(command, png=base64.b64encode(data).decode('ascii'))

    # The window can be focused only once the X server shows it, which
    # comes a moment after show_all on a busy machine.
    def answer_when_viewable(command):
        if window.get_window().is_viewable():
            reply(command, xid=window.get_window().get_xid())
            return
        def on_map(_window, _event):
            window.disconnect(handler)
            answer_when_viewable(command)
            return False
        handler = window.connect('map-event', on_map)

    def run(command):
        op = command['op']
        if op == 'load':
            loading.append(command)
            view.load_uri(command['url'])
        elif op == 'call':
            view.call_async_javascript_function(command['body'], -1, None, None, None, None, on_called, command)
        elif op == 'snapshot':
            snapshot(command)
        elif op == 'window':
            answer_when_viewable(command)
        elif op == 'requests':
            reply(command, uris=requested)
        elif op == 'popups':
            reply(command, uris=popups)
        else:
            reply(command, error='unknown op ' + op)

    def on_input(stream, condition):
        line = stream.readline()
        if not line:
            Gtk.main_quit()
            return False
        run(json.loads(line))
        return True

    GLib.io_add_watch(sys.stdin, GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, on_input)
    GLib.timeout_add_seconds(300, Gtk.main_quit)
    Gtk.main()


if __name__ == '__main__':
    main()
