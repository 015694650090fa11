// Numbers a book writes for what its PDFs had: places on a page as
// fractions of it, kept short. Untrusted input, so anything that is not a
// finite number is refused by the callers.

export const finite = (value) => typeof value === 'number' && Number.isFinite(value);
export const fraction = (value) => Math.min(1, Math.max(0, value));

// Short, fixed-precision numbers: a ten-thousandth of a page is under half a
// pixel even on a page 1000 px tall at four times zoom.
export function num(value, digits = 4) {
  return Number(value.toFixed(digits));
}

export const percent = (value) => String(num(value * 100, 2)) + '%';
