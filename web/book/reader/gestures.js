// Pointer gestures on the stage, the reader's own (the engine's mouse and
// touch handling stays off): one finger or the mouse folds, swipes and
// taps, or pans a zoomed book; two fingers pinch; a double tap and Ctrl
// with the wheel zoom; a hovering mouse gets the engine's corner peek.

var DOUBLE_TAP_ZOOM = 2.5;
var TAP_MOVE_PX = 10;
var TAP_MS = 400;
var DOUBLE_TAP_MS = 300;
var DOUBLE_TAP_PX = 40;
var PINCH_SNAP = 1.05;
var WHEEL_RATE = 0.002;

var pointers = {};
var down = null;
var pinch = null;
var lastTap = null;
var tapTimer = null;

function bindGestures() {
  stage.addEventListener('pointerdown', onPointerDown);
  stage.addEventListener('wheel', onWheel, { passive: false });
  window.addEventListener('pointermove', onPointerMove);
  window.addEventListener('pointerup', function (event) { onPointerEnd(event, false); });
  window.addEventListener('pointercancel', function (event) { onPointerEnd(event, true); });
  // Whatever turned the page, the new page starts whole.
  flip.on('flip', function () { if (isZoomed()) resetZoom(true); });
}

// A point on the book as the engine takes it: from the top-left corner of
// its own left-to-right book, which a right-to-left book shows mirrored.
function bookPoint(cx, cy) {
  var rect = bookEl.getBoundingClientRect();
  return { x: RIGHT_TO_LEFT ? rect.right - cx : cx - rect.left, y: cy - rect.top };
}

function pointerIds() {
  var ids = [];
  for (var id in pointers) {
    if (Object.prototype.hasOwnProperty.call(pointers, id)) ids.push(Number(id));
  }
  return ids.sort(function (a, b) { return a - b; });
}

function cancelTapTimer() {
  if (tapTimer !== null) clearTimeout(tapTimer);
  tapTimer = null;
}

// The midpoint and spread of the two lowest pointers.
function pinchSpan() {
  var ids = pointerIds();
  var a = pointers[ids[0]];
  var b = pointers[ids[1]];
  return {
    x: (a.x + b.x) / 2,
    y: (a.y + b.y) / 2,
    dist: Math.max(1, distance(a.x, a.y, b.x, b.y))
  };
}

function onPointerDown(event) {
  // The default is cancelled below, which also keeps the focus where it
  // was: in a frame, the page around the book would get its keys.
  if (isFramed()) window.focus();
  if (event.pointerType === 'mouse' && event.button !== 0) return;
  // A mouse pointer still counted as down lost its release on the way.
  if (event.pointerType === 'mouse' && pointers[event.pointerId]) onPointerEnd(event, true);
  suppressClick = false;
  // The browser keeps a press on a link or on text: it follows or selects.
  if (startAside(event)) return;
  // The default is cancelled, so the browser would keep a selection made
  // earlier; a press on the page lets go of it as anywhere else would.
  if (HAS_LAYERS) clearSelection();
  pointers[event.pointerId] = { x: event.clientX, y: event.clientY };
  var count = pointerIds().length;
  if (count === 2) startPinch();
  else if (count === 1) startGesture(event.clientX, event.clientY);
  event.preventDefault();
}

function startGesture(cx, cy) {
  var pos = bookPoint(cx, cy);
  down = { pos: pos, client: { x: cx, y: cy }, t: now(), mode: isZoomed() ? 'pan' : 'flip' };
  if (down.mode === 'flip') flip.startUserTouch(pos);
}

function startPinch() {
  if (down && down.mode === 'flip') abandonFold(down);
  down = null;
  cancelTapTimer();
  lastTap = null;
  var span = pinchSpan();
  var origin = zoomOrigin();
  pinch = {
    dist: span.dist,
    s: zoom.s,
    ux: (span.x - origin.x - zoom.x) / zoom.s,
    uy: (span.y - origin.y - zoom.y) / zoom.s
  };
}

function onPointerMove(event) {
  if (aside && aside.id === event.pointerId) {
    if (event.pointerType === 'mouse' && event.buttons === 0) endAside(event, false);
    return;
  }
  var record = pointers[event.pointerId];
  // A mouse moving with no button held was released where its release
  // never arrived (seen in WebKitGTK): end the gesture there, or the
  // engine would fold the page after a pointer that is up.
  if (record && event.pointerType === 'mouse' && event.buttons === 0) {
    onPointerEnd(event, false);
    record = null;
  }
  if (record) {
    var prevX = record.x;
    var prevY = record.y;
    record.x = event.clientX;
    record.y = event.clientY;
    if (pinch) {
      var span = pinchSpan();
      var origin = zoomOrigin();
      zoom.s = clamp(pinch.s * span.dist / pinch.dist, 1, MAX_ZOOM);
      zoom.x = span.x - origin.x - pinch.ux * zoom.s;
      zoom.y = span.y - origin.y - pinch.uy * zoom.s;
      clampPan();
      applyZoom(false);
      return;
    }
    if (down && down.mode === 'pan') {
      panBy(event.clientX - prevX, event.clientY - prevY);
      return;
    }
  }
  // A flip-mode finger folds the page; a hovering mouse gets the corner peek.
  if (isZoomed() || pinch) return;
  // The engine shows no peek while it still counts a fold that holds
  // nothing; with no gesture under way, it is at rest.
  if (!down && !foldUnderWay()) restEngine();
  var points = movePoints(event);
  for (var i = 0; i < points.length; i++) {
    flip.userMove(bookPoint(points[i].clientX, points[i].clientY), event.pointerType !== 'mouse');
  }
}

// A busy page gets several moves merged into one event. The engine picks
// the page to fold from the first point it is given, so it gets them all:
// a quick drag across the spine still folds the page it began on.
function movePoints(event) {
  var merged = typeof event.getCoalescedEvents === 'function' ? event.getCoalescedEvents() : null;
  return merged && merged.length ? merged : [event];
}

function onPointerEnd(event, cancelled) {
  if (aside && aside.id === event.pointerId) {
    endAside(event, cancelled);
    return;
  }
  if (!Object.prototype.hasOwnProperty.call(pointers, event.pointerId)) return;
  delete pointers[event.pointerId];
  var left = pointerIds();

  if (pinch) {
    if (left.length >= 2) return;
    pinch = null;
    if (zoom.s < PINCH_SNAP) resetZoom(true);
    down = null;
    // The finger still down pans on, and never turns a page.
    if (left.length === 1 && isZoomed()) {
      var rest = pointers[left[0]];
      down = { pos: null, client: { x: rest.x, y: rest.y }, t: 0, mode: 'pan' };
    }
    return;
  }
  if (!down) return;
  var gesture = down;
  down = null;

  var cx = event.clientX;
  var cy = event.clientY;
  var isTap = !cancelled && gesture.t !== 0 &&
    distance(cx, cy, gesture.client.x, gesture.client.y) < TAP_MOVE_PX &&
    now() - gesture.t < TAP_MS;

  if (gesture.mode === 'flip') {
    endFold(gesture, bookPoint(cx, cy), cancelled, isTap);
    restAfterGesture();
  }
  if (isTap) handleTap(cx, cy);
}

// Taps are the reader's and not the engine's, so that a double tap can
// zoom without turning the page first.
function handleTap(x, y) {
  var t = now();
  if (lastTap && t - lastTap.t < DOUBLE_TAP_MS && distance(x, y, lastTap.x, lastTap.y) < DOUBLE_TAP_PX) {
    cancelTapTimer();
    lastTap = null;
    if (isZoomed()) resetZoom(true);
    else zoomTo(DOUBLE_TAP_ZOOM, x, y, true);
    return;
  }
  lastTap = { t: t, x: x, y: y };
  if (isZoomed()) return;
  cancelTapTimer();
  tapTimer = setTimeout(function () {
    tapTimer = null;
    var rect = bookEl.getBoundingClientRect();
    if (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) return;
    // A double click on text selected a word: that was no tap.
    if (HAS_LAYERS && hasSelection()) return;
    turn(bookPoint(x, y).x > rect.width / 2);
  }, DOUBLE_TAP_MS);
}

// Trackpad pinches arrive as wheel events with Ctrl held.
function onWheel(event) {
  if (!event.ctrlKey && !isZoomed()) return;
  event.preventDefault();
  if (event.ctrlKey) {
    zoomTo(zoom.s * Math.exp(-WHEEL_RATE * event.deltaY), event.clientX, event.clientY, false);
    return;
  }
  panBy(-event.deltaX, -event.deltaY);
}

whenStarted(bindGestures);
