// What the editor page shows, read inside the page in any engine: each
// function runs in the editor (Playwright's evaluate, or the test host's),
// so it uses nothing from outside its own body.

/** Names of the pages, in grid order. */
export function readPageNames() {
  return [...document.querySelectorAll('#grid .thumb')].map((thumb) => thumb.title);
}

/**
 * The status line the user sees: the sidebar's in the editor view, its
 * twin under the drop zone while the book is empty: its message, the files
 * it lists and the button it offers. `box` is where the message is on
 * screen, for reading it off the pixels.
 */
export function readStatus() {
  const lines = ['status', 'welcome-status'].map((id) => document.getElementById(id));
  const shown = (line) => getComputedStyle(line).display !== 'none' && !line.closest('[hidden]');
  const line = lines.find(shown) ?? lines[0];
  const r = (line.querySelector('.status__text') ?? line).getBoundingClientRect();
  return {
    // The message itself (messages told together joined by a space); the
    // files it names and the button it offers apart.
    text: line.querySelector('.status__text')
      ? [...line.querySelectorAll('.status__text')].map((message) => message.textContent).join(' ')
      : line.textContent,
    items: [...line.querySelectorAll('.status__list li')].map((item) => item.textContent),
    action: line.querySelector('.status__action')?.textContent ?? null,
    kind: line.classList.contains('status--error') ? 'error' : line.classList.contains('status--ok') ? 'ok' : 'plain',
    shown: shown(line),
    box: { left: r.left, top: r.top, width: r.width, height: r.height },
  };
}

/** The busy overlay: whether it shows, and its two lines. */
export function readBusy() {
  return {
    shown: !document.getElementById('busy').hidden,
    title: document.getElementById('busy-text').textContent,
    detail: document.getElementById('busy-detail').textContent,
  };
}

/**
 * Records every state the busy overlay shows ("title|detail", or "hidden")
 * into window.__busySteps.
 */
export function recordBusySteps() {
  window.__busySteps = [];
  const busy = document.getElementById('busy');
  const record = () => {
    const step = busy.hidden ? 'hidden'
      : `${document.getElementById('busy-text').textContent}|${document.getElementById('busy-detail').textContent}`;
    if (window.__busySteps.at(-1) !== step) window.__busySteps.push(step);
  };
  new MutationObserver(record).observe(busy, { attributes: true, childList: true, characterData: true, subtree: true });
  return true;
}

/**
 * Watches for the end of the next batch: the overlay hidden again or, for
 * a batch that never shows it, a message in the status line (a batch
 * clears the line when it starts). window.__batchEnded tells.
 */
export function watchBatchEnd() {
  window.__batchEnded = false;
  const busy = document.getElementById('busy');
  const status = document.getElementById('status');
  const observer = new MutationObserver((records) => {
    const hidden = records.some((record) => record.target === busy) && busy.hidden;
    const said = records.some((record) => record.target !== busy) && status.textContent !== '';
    if (hidden || said) {
      window.__batchEnded = true;
      observer.disconnect();
    }
  });
  observer.observe(busy, { attributes: true, attributeFilter: ['hidden'] });
  observer.observe(status, { childList: true, characterData: true, subtree: true });
  return true;
}

export function batchHasEnded() {
  return window.__batchEnded === true;
}

/** Sets a switch ([id, true/false]) or a field ([id, text]) as the user would, so the editor's own handlers run. */
export function setControlValue([id, value]) {
  const control = document.getElementById(id);
  if (typeof value === 'boolean') control.checked = value;
  else control.value = value;
  control.dispatchEvent(new Event('input', { bubbles: true }));
  control.dispatchEvent(new Event('change', { bubbles: true }));
  return true;
}
