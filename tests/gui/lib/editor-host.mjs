// The editor checks' driver for the real host (../../browser/lib/
// editor-checks.mjs describes the calls): the test host under Xvfb, its
// WebKitGTK and its embedded editor, with real mouse and keys through the
// X server (xdotool), the page's file choosers answered with files from
// disk, real drags from another program, and books written by the host's
// own saving. A fresh host per editor. Needs a display.
import { execFileSync } from 'node:child_process';
import { launchTestHost } from './app.mjs';
import { holdDragOverEditor, xdotool } from './file-drag.mjs';
import { startWebKit } from './book-webkit.mjs';
import { xKeyName } from './x-keys.mjs';
import { decodePng } from '../../browser/lib/pixels.mjs';


export async function startHostEditor() {
  return {
    name: 'host',
    startBookEngine: startWebKit,
    /** `args`: files and folders named on the host's command line. */
    async open({ args = [] } = {}) {
      const host = await launchTestHost({ args });
      try {
        await host.waitForMainWindow({ timeout: 60_000 });
        // Files named at launch may already have made pages.
        if (args.length === 0) await host.waitFor(() => host.evaluate('main', () => !document.getElementById('welcome').hidden));
      } catch (error) {
        await host.close();
        throw error;
      }
      const { xid } = await host.waitFor(async () => {
        const state = await host.windowState('main');
        return state.visible && state.xid && state;
      });
      await host.evaluate('main', () => {
        window.__pageErrors = [];
        window.addEventListener('error', (event) => window.__pageErrors.push(event.message));
        window.addEventListener('unhandledrejection', (event) => window.__pageErrors.push(String(event.reason?.message ?? event.reason)));
        // What input the page has handled, so that a key or click counts as
        // done once the page has seen it, as Playwright's do.
        window.__handled = { keys: 0, clicks: 0 };
        window.addEventListener('keydown', (event) => {
          if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) window.__handled.keys += 1;
        }, true);
        window.addEventListener('mouseup', () => { window.__handled.clicks += 1; }, true);
        return true;
      });
      const handled = () => host.evaluate('main', () => ({
        ...window.__handled,
        // Keys typed into a frame (the preview's book) are the frame's, unseen here.
        inFrame: document.activeElement?.tagName === 'IFRAME',
      }));
      /** Sends input through the X server and waits until the page has handled `count` more of `kind`. */
      const sendInput = async (kind, count, args) => {
        const before = await handled();
        xdotool('windowfocus', '--sync', xid);
        xdotool(...args);
        if (kind === 'keys' && before.inFrame) return;
        // A click may end the program (the close dialog's buttons): the page
        // cannot count it then, and the program's end is the sign it came.
        const seen = async () => {
          try {
            return (await handled())[kind] >= before[kind] + count;
          } catch (error) {
            if (kind === 'clicks' && await host.waitFor(() => host.ended(), { timeout: 10_000 }).catch(() => false)) return true;
            throw error;
          }
        };
        await host.waitFor(seen, { timeout: 30_000, interval: 50 })
          .catch(() => { throw new Error(`the page did not see the ${kind === 'keys' ? 'keys' : 'click'}: xdotool ${args.join(' ')}`); });
      };
      // Waits for the host's trace to report `event` after running `action`; resolves with it.
      const followedBy = async (event, action) => {
        const since = host.events.length;
        await action();
        return host.waitForEvent(event, { since, timeout: 60_000 });
      };

      return {
        pageErrors: () => host.evaluate('main', () => window.__pageErrors),
        evaluate: (fn, arg) => host.evaluate('main', fn, arg),
        async click(selector) {
          const at = await host.evaluate('main', (target) => {
            const element = document.querySelector(target);
            element.scrollIntoView({ block: 'nearest' });
            const r = element.getBoundingClientRect();
            return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
          }, selector);
          // Then the pointer moves off to the screen's corner, as a hand does,
          // so that no hover or tooltip stays over what the checks read on
          // screen; by the screen, since the click may have closed the window.
          await sendInput('clicks', 1, ['mousemove', '--window', xid, ...at, 'click', 1, 'mousemove', 1, 1]);
        },
        press: (key, modifiers = []) => sendInput('keys', 1,
          ['key', '--clearmodifiers', xKeyName(key, modifiers)]),
        type: (text) => sendInput('keys', [...text].length, ['type', '--delay', 20, text]),
        async choose(trigger, paths) {
          await host.answerFileChooser(paths);
          await followedBy('file-chooser', trigger);
        },
        async drop(paths) {
          const drop = await holdDragOverEditor(host, paths);
          await followedBy('drop', drop);
        },
        // The status names a saved book by its full path.
        async save(trigger, path) {
          await host.answerSaveDialog(path);
          const asked = await followedBy('save-dialog', trigger);
          return { shown: path, offered: asked.proposedName };
        },
        // As the window's close button: the window's delete event, which asks the page.
        requestClose: () => host.closeWindow('main'),
        async closedByItself() {
          const exit = await host.waitForExit(60_000);
          if (exit.code !== 0) throw new Error(`the host ended with ${JSON.stringify(exit)}`);
        },
        screenshot: () => decodePng(execFileSync('import', ['-window', String(xid), 'png:-'], { maxBuffer: 64 << 20 })),
        close: () => host.close(),
      };
    },
    async close() {},
  };
}
