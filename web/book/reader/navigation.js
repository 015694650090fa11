// Turning: one page either way, or straight to a page, each only where
// there is a page to go to; and the turn's pace, which follows the reader's
// reduced-motion preference.

var FLIPPING_TIME_MS = 700;
// With reduced motion a turn ends on the next frame; the engine refuses 0.
var INSTANT_TURN_MS = 1;

var motionQuery = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

// The page of the latest jump asked for while the engine was busy, made
// once it is at rest; -1 for none. The engine takes a jump by moving to the
// spread next to it and turning from there, and a turn under way would
// complete from that spread instead of its own.
var pendingJump = -1;
var watchingRest = false;

// The pages on screen: the right-hand page of a spread is the last one.
function shownPages() {
  var index = flip.getCurrentPageIndex();
  var landscape = flip.getOrientation() === 'landscape';
  return { first: index, last: landscape && index > 0 ? index + 1 : index, landscape: landscape };
}

function canTurn(forward) {
  var shown = shownPages();
  return forward ? shown.last < LAST : shown.first > 0;
}

// Asked of the engine only where there is a page: its own refusal clears
// a fold under way and leaves it drawn half-turned. A turn is newer than
// any jump still waiting, which it replaces.
function turn(forward) {
  pendingJump = -1;
  if (!canTurn(forward)) return;
  if (forward) flip.flipNext();
  else flip.flipPrev();
}

function turnNext() {
  resetZoom(true);
  turn(true);
}

function turnPrev() {
  resetZoom(true);
  turn(false);
}

function engineBusy() {
  var state = flip.getState();
  return state === 'flipping' || state === 'user_fold';
}

// One animated turn straight to the spread that holds page `index`, now or,
// while the engine turns or folds, once it is at rest.
function goTo(index) {
  resetZoom(true);
  if (HAS_LAYERS) fitAround(index, index + 1);
  if (engineBusy()) {
    pendingJump = index;
    watchRest();
    return;
  }
  pendingJump = -1;
  flip.flip(index);
}

// Follows the engine's state from the first jump that has to wait on.
function watchRest() {
  if (watchingRest) return;
  watchingRest = true;
  flip.on('changeState', onEngineState);
}

// The engine reports rest before it has put its turn away, so the jump
// waits for that to end.
function onEngineState(event) {
  if (event.data !== 'read' || pendingJump < 0) return;
  setTimeout(function () {
    if (pendingJump >= 0 && !engineBusy()) goTo(pendingJump);
  }, 0);
}

function prefersReducedMotion() {
  return Boolean(motionQuery && motionQuery.matches);
}

// The engine reads its flipping time at each turn, so a change of the
// preference applies from the next turn on.
function applyMotion() {
  flip.getSettings().flippingTime = prefersReducedMotion() ? INSTANT_TURN_MS : FLIPPING_TIME_MS;
}

whenStarted(function () {
  if (motionQuery && motionQuery.addEventListener) motionQuery.addEventListener('change', applyMotion);
  else if (motionQuery && motionQuery.addListener) motionQuery.addListener(applyMotion);
});
