// Key names as xdotool types them through the X server, for the drivers
// that send real keys: a key as the DOM names it ('ArrowLeft', ' ', 'z')
// with its modifiers ('Control', 'Shift', 'Alt').
const X_KEYS = {
  ArrowRight: 'Right', ArrowLeft: 'Left', ArrowUp: 'Up', ArrowDown: 'Down', PageUp: 'Page_Up', PageDown: 'Page_Down',
  Home: 'Home', End: 'End', Escape: 'Escape', ' ': 'space', Enter: 'Return', Backspace: 'BackSpace', Delete: 'Delete', Tab: 'Tab', '.': 'period',
};
const X_MODIFIERS = { Shift: 'shift', Control: 'ctrl', Alt: 'alt' };

/** The xdotool name of a modifier: 'ctrl' for 'Control'. */
export const xModifierName = (modifier) => X_MODIFIERS[modifier];

/** The xdotool key name for `key` pressed with `modifiers`, such as "ctrl+shift+z". */
export function xKeyName(key, modifiers = []) {
  return [...modifiers.map(xModifierName), X_KEYS[key] ?? key].join('+');
}
