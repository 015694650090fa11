// Escaping rules for text placed into a book document. Pure string functions,
// shared by the generator and its tests.

const HTML_ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Escapes the five characters that matter in HTML text and attribute values. */
export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (ch) => HTML_ENTITIES[ch]);
}

// A raw-text element (script, style) ends at the first "</script" or
// "</style" in any letter case, so every such sequence inside inlined text gets
// a backslash after the "<". Both languages read "<\/" as "</" inside strings,
// and the word keeps its own case.
function endTagBreaker(word) {
  const pattern = new RegExp('</(' + word + ')', 'gi');
  return (text) => String(text).replace(pattern, '<\\/$1');
}

export const breakScriptEndTags = endTagBreaker('script');
export const breakStyleEndTags = endTagBreaker('style');

/**
 * Makes a licence text safe inside an HTML comment: trims it and keeps any two
 * hyphens from touching, so no "--" (and hence no "-->") can end the comment.
 */
export function commentSafe(text) {
  return String(text).trim().replace(/-(?=-)/g, '- ');
}

/**
 * A data block with id `id` holding `value` as JSON: no browser runs it, so
 * a book's script policy needs no hash for it. Every "<" is written as its
 * JSON escape, so that no end tag or comment can close the block.
 */
export function jsonDataBlock(id, value) {
  const data = JSON.stringify(value).replace(/</g, '\\u003c');
  return '<script type="application/json" id="' + id + '">' + data + '</script>\n';
}
