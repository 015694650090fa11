#!/usr/bin/python3
"""A bare WebKitGTK window that opens one book file, for the book tests.

Usage: book-viewer.py FILE_URL

Prints one line "VIEWER {json}" each time what the book shows changes:
whether it is revealed (the body has is-ready), the indicator text and the
window's X id (so the test can focus it and type keys with xdotool).
The page's console goes to stdout too, as WebKit writes it ("CONSOLE ...").
Quits by itself after a minute so a failing test never leaves it behind.
"""
import json
import sys

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('GdkX11', '3.0')
gi.require_version('WebKit2', '4.1')
from gi.repository import GdkX11, GLib, Gtk, WebKit2  # noqa: E402,F401

PROBE = """JSON.stringify({
  ready: document.body ? document.body.classList.contains('is-ready') : false,
  indicator: (document.getElementById('indicator') || {}).textContent || ''
})"""


def main():
    url = sys.argv[1]
    window = Gtk.Window(title='Book viewer')
    window.set_default_size(1000, 760)
    settings = WebKit2.Settings()
    settings.set_enable_write_console_messages_to_stdout(True)
    settings.set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    view = WebKit2.WebView.new_with_settings(settings)
    window.add(view)
    window.connect('destroy', Gtk.main_quit)
    window.show_all()
    view.grab_focus()

    last = {'text': None}

    def report(source, result):
        try:
            value = source.evaluate_javascript_finish(result)
        except GLib.Error:
            return
        state = json.loads(value.to_string())
        state['xid'] = window.get_window().get_xid()
        text = json.dumps(state, sort_keys=True)
        if text != last['text']:
            last['text'] = text
            print('VIEWER ' + text, flush=True)

    def probe():
        view.evaluate_javascript(PROBE, -1, None, None, None, report)
        return True

    GLib.timeout_add(100, probe)
    GLib.timeout_add_seconds(60, Gtk.main_quit)
    view.load_uri(url)
    Gtk.main()


if __name__ == '__main__':
    main()
