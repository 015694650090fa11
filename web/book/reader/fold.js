// The engine's fold under a finger or a mouse: started on a press, settled
// on a release as a turn, a return or nothing, and the engine brought back
// to rest where its own settling leaves it counting a fold.

var MIN_SWIPE_PX = 30;
var SWIPE_SHARE = 0.18;
// Longer than any settling animation of the engine (at most its flipping
// time), after which a gesture that has ended leaves it at rest.
var REST_CHECK_MS = 1000;
var REST_CHECKS = 5;
// The engine's number for a backward turn (its FlipDirection.BACK).
var FLIP_BACK = 1;

var restTimer = null;

// Whether a horizontal travel of `dx` is a swipe. Distance alone decides,
// so a slow drag turns as well as a flick.
function isSwipe(dx) {
  return Math.abs(dx) > Math.max(MIN_SWIPE_PX, SWIPE_SHARE * bookEl.offsetWidth);
}

// The engine's fold under way, or null when none found a page to turn.
function foldUnderWay() {
  return flip.getState() === 'user_fold' ? flip.getFlipController().getCalculation() : null;
}

// Ends a one-finger touch without a turn and puts the page back as it was.
// Stopped as a swipe, the engine would leave a fold it had started hanging
// half-turned; such a fold is first drawn back near its own page's outer
// edge, from where the engine's settling always returns it rather than
// turning.
function abandonFold(gesture) {
  var fold = foldUnderWay();
  if (!fold) {
    flip.userStop(gesture.pos, true);
    restEngine();
    return;
  }
  var rect = flip.getBoundsRect();
  var spine = rect.left + rect.pageWidth;
  var back = fold.getDirection() === FLIP_BACK;
  var home = { x: spine + (back ? -1 : 1) * rect.pageWidth * 0.9, y: gesture.pos.y };
  // The engine ignores a move within 5 px of where the touch began.
  if (distance(home.x, home.y, gesture.pos.x, gesture.pos.y) <= 5) home.y += home.y > rect.height / 2 ? -8 : 8;
  flip.userMove(home, true);
  flip.userStop(home, false);
}

// A drag toward a side with no page puts the engine in its fold state with
// nothing to fold, and nothing public brings it back; until it is back at
// rest it refuses the corner peek.
function restEngine() {
  if (flip.getState() === 'user_fold') flip.getFlipController().setState('read');
}

// Whatever way the engine settled a gesture, once its animation is over it
// must not still count a fold that holds nothing: that is seen (rarely, in
// WebKitGTK) after a fold that returned, and it blocks the corner peek.
// On a loaded machine the fold's return can outlast one check, so a fold
// still under way is looked at again, a few times, until it is over.
function restAfterGesture(checksLeft) {
  if (checksLeft === undefined) checksLeft = REST_CHECKS;
  if (restTimer !== null) clearTimeout(restTimer);
  restTimer = setTimeout(function () {
    restTimer = null;
    if (down) return;
    if (!foldUnderWay()) restEngine();
    else if (checksLeft > 1) restAfterGesture(checksLeft - 1);
  }, REST_CHECK_MS);
}

// Released short of a swipe: the engine returns the fold, or completes the
// turn when the page was dragged past the spine. That turn never passes
// through "flipping", so its sound is played here. A release whose press the
// engine never saw move (WebKitGTK can deliver it before the move) has
// nothing to settle: told of it, the engine would start a turn of its own
// from the release point, and where no page lies that way it would drop
// its calculation with the page it had drawn still half-turned.
function settleFold(gesture, end) {
  var fold = foldUnderWay();
  if (!fold) {
    abandonFold(gesture);
    return;
  }
  var turns = fold.getPosition().x <= 0;
  flip.userStop(end, false);
  if (turns) playTurnSound();
}

// Ends a one-finger gesture on the page: a swipe toward a page turns to it;
// a tap, a cancel or a swipe toward no page leaves the page as it was; any
// other drag is settled by the engine.
function endFold(gesture, end, cancelled, isTap) {
  var dx = end.x - gesture.pos.x;
  var forward = dx < 0;
  var swipe = !cancelled && isSwipe(dx);
  if (swipe && canTurn(forward)) {
    flip.userStop(end, true);
    turn(forward);
  } else if (swipe || cancelled || isTap) {
    abandonFold(gesture);
  } else {
    settleFold(gesture, end);
  }
}
