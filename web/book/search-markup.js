// The search a book with text carries: a button in the controls, with
// Ctrl+F as its shortcut, and a panel above them with the field, a line
// that says what was found, and the results, which the reader fills in.

export const SEARCH_BUTTON =
  '<button id="search" class="search-button" type="button" aria-haspopup="dialog" aria-expanded="false" ' +
  'aria-controls="search-panel" aria-label="Search" aria-keyshortcuts="Control+F">' +
  '<svg width="18" height="18" viewBox="0 0 20 20" aria-hidden="true" focusable="false">' +
  '<circle cx="8.5" cy="8.5" r="5.5" fill="none" stroke="currentColor" stroke-width="2"/>' +
  '<path d="M12.6 12.6 17.5 17.5" stroke="currentColor" stroke-width="2" stroke-linecap="round"/></svg></button>';

export const SEARCH_PANEL =
  '<div id="search-panel" class="search" role="dialog" aria-label="Search the book" hidden>\n' +
  '<input id="search-field" class="search__field" type="search" autocomplete="off" spellcheck="false" ' +
  'enterkeyhint="search" placeholder="Search the book" aria-label="Search the book" aria-controls="search-results" ' +
  'aria-describedby="search-status">\n' +
  '<p id="search-status" class="search__status" role="status"></p>\n' +
  '<ul id="search-results" class="search__results" aria-label="Results"></ul>\n' +
  '</div>\n';
