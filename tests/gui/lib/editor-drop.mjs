// Hands files to the editor in the test host the way the host delivers a
// drop from a file manager: one vellumo:drop event of File objects, in order.

/** `files`: `{ name, type, bytes }` each; resolves once the page has the event. */
export function dropIntoEditor(host, files) {
  const list = files.map(({ name, type, bytes }) => ({ name, type, base64: Buffer.from(bytes).toString('base64') }));
  return host.evaluate('main', (items) => {
    const dropped = items.map(({ name, type, base64 }) =>
      new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name, { type }));
    window.dispatchEvent(new CustomEvent('vellumo:drop', { detail: { files: dropped } }));
    return true;
  }, list);
}
