// Presses on the layers: a link to a page of the book turns there; a press
// on a link or, with a mouse or pen, on text is the browser's (to follow or
// to select), not a fold; and such a press that ends as a swipe or a tap
// still turns the page as anywhere else.

// A press that belongs to a link or to text being selected, not to a fold.
var aside = null;
var suppressClick = false;

function closestWithClass(node, name) {
  for (; node && node !== bookEl && node.nodeType === 1; node = node.parentNode) {
    if (node.classList.contains(name)) return node;
  }
  return null;
}

function closestLink(node) {
  for (; node && node.nodeType === 1; node = node.parentNode) {
    if (node.tagName === 'A') return node;
  }
  return null;
}

function hasSelection() {
  var selection = window.getSelection ? window.getSelection() : null;
  return Boolean(selection && !selection.isCollapsed);
}

function clearSelection() {
  if (hasSelection()) window.getSelection().removeAllRanges();
}

// A link to a page of the book turns there itself rather than through the
// address: that works for the page already named in the address too, and
// in a frame that may not change its address.
function onLinkClick(event) {
  if (suppressClick) {
    suppressClick = false;
    event.preventDefault();
    event.stopPropagation();
    return;
  }
  var link = closestLink(event.target);
  var index = link ? addressIndex(link.getAttribute('href')) : -1;
  if (index < 0) return;
  event.preventDefault();
  if (contentsOpen()) closeContents(true);
  // The address names the page the link went to, as for every turn.
  writeAddress(index);
  goTo(index);
}

// Who owns a press: a link or hotspot, text under a mouse or pen (to be
// selected), or nobody, in which case it folds, taps or pans.
function pressOwner(event) {
  if (closestWithClass(event.target, 'page__link')) return 'link';
  if (event.pointerType !== 'touch' && event.target && event.target.parentNode &&
    closestWithClass(event.target.parentNode, 'page__text')) return 'text';
  return null;
}

// Lets the browser keep a press on a link or on text, when it is one.
function startAside(event) {
  var owner = HAS_LAYERS && pointerIds().length === 0 ? pressOwner(event) : null;
  if (!owner) return false;
  aside = { id: event.pointerId, mode: owner, client: { x: event.clientX, y: event.clientY }, t: now(),
    hadSelection: hasSelection() };
  return true;
}

// Ends a press on a link or on text. A swipe that began on a link still
// turns the page, and is no click; a click on text, with nothing selected
// before or after it, is a tap like anywhere else on the page.
function endAside(event, cancelled) {
  var gesture = aside;
  aside = null;
  if (cancelled) return;
  var dx = bookPoint(event.clientX, event.clientY).x - bookPoint(gesture.client.x, gesture.client.y).x;
  var moved = distance(event.clientX, event.clientY, gesture.client.x, gesture.client.y);
  if (gesture.mode === 'link') {
    if (moved >= TAP_MOVE_PX) suppressClick = true;
    if (!isZoomed() && isSwipe(dx)) turn(dx < 0);
    return;
  }
  if (moved < TAP_MOVE_PX && now() - gesture.t < TAP_MS && !gesture.hadSelection && !hasSelection()) {
    handleTap(event.clientX, event.clientY);
  }
}

// A page's links are one stop for Tab, however many there are (the
// generator leaves all but the first out of the order): the up and down
// arrows move among them, and the stop follows the focus, so that Tab comes
// back to the link last used. Left and right still turn the page.
function onLinkKey(event) {
  var link = closestWithClass(event.target, 'page__link');
  var key = event.key;
  var step = key === 'ArrowDown' || key === 'Down' ? 1 : key === 'ArrowUp' || key === 'Up' ? -1 : 0;
  if (!link || !step) return false;
  var group = childrenWithClass(link.parentNode, 'page__link');
  group[(group.indexOf(link) + step + group.length) % group.length].focus();
  event.preventDefault();
  return true;
}

function moveLinkStop(event) {
  var link = event.target;
  if (!link.classList || !link.classList.contains('page__link')) return;
  var stop = link.parentNode.querySelector('.page__link:not([tabindex])');
  if (stop === link) return;
  if (stop) stop.setAttribute('tabindex', '-1');
  link.removeAttribute('tabindex');
}

whenStarted(function () {
  document.addEventListener('click', onLinkClick, true);
  document.addEventListener('focusin', moveLinkStop);
});

whenKey(onLinkKey);
