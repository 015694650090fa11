// The flipbook's reader: fits the book to the window, drives the page-turn
// engine, keeps the controls current, runs the load screen, and handles zoom,
// pan and every pointer gesture itself. Plain ES5 in one function so that the
// book opens in old mobile browsers too; it defines no globals.
(function () {
  'use strict';

  // Layout and load screen.
  var BASE_WIDTH = 1000;
  var SHORT_SCREEN_PX = 480;
  var LOADER_MIN_MS = 900;
  var SPREAD_FACTOR = 1.7;
  var MIN_AREA_PX = 240;
  var OPENING_IMAGES = 4;
  var DECODE_SHARE = 0.85;
  var MIN_PROGRESS = 0.06;
  var SAFETY_REVEAL_MS = 8000;
  var RESIZE_SETTLE_MS = 120;
  var FLIPPING_TIME_MS = 700;
  var SHADOW_OPACITY = 0.5;
  var FALLBACK_RATIO = 1 / 1.414;

  // Zoom and gestures.
  var MAX_ZOOM = 4;
  var DOUBLE_TAP_ZOOM = 2.5;
  var MIN_SWIPE_PX = 30;
  var SWIPE_SHARE = 0.18;
  var TAP_MOVE_PX = 10;
  var TAP_MS = 400;
  var DOUBLE_TAP_MS = 300;
  var DOUBLE_TAP_PX = 40;
  var ZOOM_SNAP = 1.02;
  var PINCH_SNAP = 1.05;
  var WHEEL_RATE = 0.002;

  // The engine's number for a backward turn (its FlipDirection.BACK).
  var FLIP_BACK = 1;

  var body = document.body;
  var stage = document.querySelector('.stage');
  var zoomFrame = document.getElementById('zoom');
  var bookEl = document.getElementById('book');
  var prevButton = document.getElementById('prev');
  var nextButton = document.getElementById('next');
  var indicator = document.getElementById('indicator');
  var progressFill = document.getElementById('loader-fill');

  var pageEls = childrenWithClass(bookEl, 'page');
  var SHEET_COUNT = pageEls.length;
  var LAST = SHEET_COUNT - 1;
  var HAS_BACK = SHEET_COUNT > 2 && SHEET_COUNT % 2 === 0;
  var CONTENT_PAGES = SHEET_COUNT - 1 - (HAS_BACK ? 1 : 0);
  var PAGE_RATIO = readRatio();
  var BASE_HEIGHT = Math.round(BASE_WIDTH / PAGE_RATIO);

  var loaderStart = now();
  var revealed = false;
  var decodedCount = 0;
  var flip = null;
  var resizeTimer = null;

  var zoom = { s: 1, x: 0, y: 0 };
  var pointers = {};
  var down = null;
  var pinch = null;
  var lastTap = null;
  var tapTimer = null;

  function now() {
    return window.performance && performance.now ? performance.now() : Date.now();
  }

  function childrenWithClass(parent, name) {
    var found = [];
    var kids = parent ? parent.children : [];
    for (var i = 0; i < kids.length; i++) {
      if (kids[i].classList.contains(name)) found.push(kids[i]);
    }
    return found;
  }

  function readRatio() {
    var ratio = parseFloat(bookEl ? bookEl.getAttribute('data-ratio') : '');
    // The engine refuses a zero or endless page height, so anything but a
    // finite positive ratio falls back to the A-series page shape.
    return isFinite(ratio) && ratio > 0 ? ratio : FALLBACK_RATIO;
  }

  function setClass(el, name, on) {
    if (on) el.classList.add(name);
    else el.classList.remove(name);
  }

  function distance(ax, ay, bx, by) {
    var dx = ax - bx;
    var dy = ay - by;
    return Math.sqrt(dx * dx + dy * dy);
  }

  function clamp(value, low, high) {
    return Math.min(high, Math.max(low, value));
  }

  // ---- Layout and navigation ----

  function layout() {
    var style = window.getComputedStyle(stage);
    var availW = Math.max(MIN_AREA_PX, stage.clientWidth -
      (parseFloat(style.paddingLeft) || 0) - (parseFloat(style.paddingRight) || 0));
    var availH = Math.max(MIN_AREA_PX, stage.clientHeight -
      (parseFloat(style.paddingTop) || 0) - (parseFloat(style.paddingBottom) || 0));
    // A spread only when two pages fit well side by side, and never on a
    // short screen where each half would be too small to read.
    var portrait = SHEET_COUNT < 2 || availW / availH < PAGE_RATIO * SPREAD_FACTOR ||
      availH < SHORT_SCREEN_PX;
    var pageW = portrait ? Math.min(availW, availH * PAGE_RATIO)
      : Math.min(availW / 2, availH * PAGE_RATIO);
    var pageH = pageW / PAGE_RATIO;
    var blockW = portrait ? pageW : pageW * 2;
    bookEl.style.width = Math.floor(blockW) + 'px';
    bookEl.style.height = Math.floor(pageH) + 'px';
    return { portrait: portrait, pageW: pageW, pageH: pageH, blockW: blockW };
  }

  // The engine shows single pages exactly when its element is narrower than
  // twice minWidth, so minWidth is the lever that picks the mode.
  function applyMode(engine, box) {
    var settings = engine.getSettings();
    settings.minWidth = box.portrait ? box.blockW : box.blockW / 2 - 1;
    settings.minHeight = 1;
    settings.maxWidth = Math.max(BASE_WIDTH, box.pageW);
    settings.maxHeight = Math.max(BASE_HEIGHT, box.pageH);
    // The engine copies its minimum sizes onto the element when it builds its
    // view; left there they would stop the book from shrinking on a resize.
    bookEl.style.minWidth = '0px';
    bookEl.style.minHeight = '0px';
  }

  function label(index, landscape) {
    if (index === 0) return 'Cover';
    if (HAS_BACK && index === LAST) return 'Back cover';
    if (landscape && index + 1 <= CONTENT_PAGES) return index + '-' + (index + 1) + '/' + CONTENT_PAGES;
    return index + '/' + CONTENT_PAGES;
  }

  function refresh() {
    var index = flip.getCurrentPageIndex();
    var landscape = flip.getOrientation() === 'landscape';
    var lastVisible = landscape && index > 0 ? index + 1 : index;
    indicator.textContent = label(index, landscape);
    prevButton.disabled = index <= 0;
    nextButton.disabled = lastVisible >= LAST;
  }

  function start() {
    try {
      var box = layout();
      flip = new St.PageFlip(bookEl, {
        width: BASE_WIDTH,
        height: BASE_HEIGHT,
        size: 'stretch',
        minWidth: 1,
        minHeight: 1,
        maxWidth: BASE_WIDTH,
        maxHeight: BASE_HEIGHT,
        autoSize: false,
        showCover: true,
        usePortrait: true,
        maxShadowOpacity: SHADOW_OPACITY,
        flippingTime: FLIPPING_TIME_MS,
        useMouseEvents: false,
        showPageCorners: true
      });
      applyMode(flip, box);
      flip.loadFromHTML(pageEls);
    } catch (error) {
      // The safety reveal still lifts the load screen.
      flip = null;
      if (window.console) console.error('The flipbook could not start:', error);
      return;
    }

    flip.on('init', function () { refresh(); reveal(); });
    flip.on('flip', refresh);
    flip.on('changeOrientation', refresh);
    if (window.FlipSound) bindSound();
    bindGestures();

    prevButton.addEventListener('click', function () { resetZoom(true); flip.flipPrev(); });
    nextButton.addEventListener('click', function () { resetZoom(true); flip.flipNext(); });
    document.addEventListener('keydown', onKey);
    window.addEventListener('resize', scheduleRefit);
    window.addEventListener('orientationchange', scheduleRefit);
  }

  function onKey(event) {
    var key = event.key;
    if (key === 'Escape' || key === 'Esc') {
      if (isZoomed()) resetZoom(true);
      else if (window.parent && window.parent !== window) window.parent.postMessage({ vellumo: 'escape' }, '*');
      return;
    }
    if (key !== 'ArrowRight' && key !== 'ArrowLeft' && key !== 'Right' && key !== 'Left') return;
    resetZoom(true);
    if (key === 'ArrowRight' || key === 'Right') flip.flipNext();
    else flip.flipPrev();
    event.preventDefault();
  }

  // Mobile toolbars slide in and out in small steps; refit once they settle.
  function scheduleRefit() {
    if (resizeTimer !== null) clearTimeout(resizeTimer);
    resizeTimer = setTimeout(function () {
      resizeTimer = null;
      resetZoom(false);
      applyMode(flip, layout());
      flip.update();
      refresh();
    }, RESIZE_SETTLE_MS);
  }

  // ---- Load screen ----

  function setProgress(fraction) {
    if (progressFill) progressFill.style.transform = 'scaleX(' + Math.max(MIN_PROGRESS, fraction) + ')';
  }

  function reveal() {
    if (revealed) return;
    revealed = true;
    setProgress(1);
    // A fast load still shows the screen briefly, as a transition and not a flash.
    setTimeout(function () { body.classList.add('is-ready'); },
      Math.max(0, LOADER_MIN_MS - (now() - loaderStart)));
  }

  function openBook() {
    var images = bookEl ? bookEl.getElementsByTagName('img') : [];
    var opening = Array.prototype.slice.call(images, 0, OPENING_IMAGES);
    var pending = opening.length;
    setTimeout(reveal, SAFETY_REVEAL_MS);
    if (pending === 0) { start(); return; }

    // Only the opening pages are decoded up front: decoding a long book whole
    // can exhaust a phone's memory, and the rest decode as they come into view.
    opening.forEach(function (img) {
      var finished = false;
      function done() {
        if (finished) return;
        finished = true;
        decodedCount += 1;
        // Decoding is most of the wait; the last stretch belongs to the engine.
        setProgress(DECODE_SHARE * decodedCount / opening.length);
        if (decodedCount === opening.length) start();
      }
      if (typeof img.decode !== 'function') { done(); return; }
      try {
        img.decode().then(done, done);
      } catch (error) {
        done();
      }
    });
  }

  // ---- Sound ----

  function bindSound() {
    var sound = window.FlipSound;
    var muteButton = document.getElementById('mute');
    flip.on('changeState', function (event) {
      // The engine only reaches "flipping" over a real turn, never for a fold
      // that snaps back or a turn asked for past the last page.
      if (event.data === 'flipping') sound.play();
    });
    if (muteButton) {
      var syncMute = function () {
        var muted = sound.isMuted();
        muteButton.textContent = muted ? '\uD83D\uDD07' : '\uD83D\uDD0A';
        muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
        muteButton.setAttribute('aria-label', muted ? 'Turn page sound on' : 'Turn page sound off');
        muteButton.title = muted ? 'Sound off' : 'Sound on';
      };
      syncMute();
      muteButton.addEventListener('click', function () {
        sound.setMuted(!sound.isMuted());
        syncMute();
      });
    }
    // Browsers allow audio only after the reader has interacted with the page.
    var unlock = function () { sound.prime(); };
    document.addEventListener('pointerdown', unlock, true);
    document.addEventListener('keydown', unlock, true);
  }

  // ---- Zoom ----

  function isZoomed() {
    return zoom.s > 1;
  }

  function applyZoom(animate) {
    setClass(zoomFrame, 'zoom--animate', animate);
    zoomFrame.style.transform = isZoomed()
      ? 'translate(' + zoom.x + 'px, ' + zoom.y + 'px) scale(' + zoom.s + ')' : '';
    setClass(body, 'is-zoomed', isZoomed());
  }

  // The scaled book always covers its own frame, so it can never be panned
  // off-screen or show a gap at an edge.
  function clampPan() {
    var w = zoomFrame.offsetWidth;
    var h = zoomFrame.offsetHeight;
    zoom.x = Math.min(0, Math.max(w * (1 - zoom.s), zoom.x));
    zoom.y = Math.min(0, Math.max(h * (1 - zoom.s), zoom.y));
  }

  function zoomOrigin() {
    var rect = zoomFrame.getBoundingClientRect();
    return { x: rect.left - zoom.x, y: rect.top - zoom.y };
  }

  // Scales about a client point, keeping the part of the page under it still.
  function zoomTo(target, cx, cy, animate) {
    var scale = clamp(target, 1, MAX_ZOOM);
    var origin = zoomOrigin();
    var ux = (cx - origin.x - zoom.x) / zoom.s;
    var uy = (cy - origin.y - zoom.y) / zoom.s;
    zoom.s = scale;
    zoom.x = cx - origin.x - ux * scale;
    zoom.y = cy - origin.y - uy * scale;
    if (zoom.s <= ZOOM_SNAP) { resetZoom(animate); return; }
    clampPan();
    applyZoom(animate);
  }

  function resetZoom(animate) {
    zoom = { s: 1, x: 0, y: 0 };
    applyZoom(animate);
  }

  // ---- Pointer gestures ----

  function bindGestures() {
    stage.addEventListener('pointerdown', onPointerDown);
    stage.addEventListener('wheel', onWheel, { passive: false });
    window.addEventListener('pointermove', onPointerMove);
    window.addEventListener('pointerup', function (event) { onPointerEnd(event, false); });
    window.addEventListener('pointercancel', function (event) { onPointerEnd(event, true); });
    // Whatever turned the page, the new page starts whole.
    flip.on('flip', function () { if (isZoomed()) resetZoom(true); });
  }

  function bookPoint(cx, cy) {
    var rect = bookEl.getBoundingClientRect();
    return { x: cx - rect.left, y: cy - rect.top };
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
    if (event.pointerType === 'mouse' && event.button !== 0) return;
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

  // Ends a one-finger touch without a turn. Stopped as a swipe, the engine
  // would leave a fold it had started hanging half-turned; such a fold is
  // first drawn back near its own page's outer edge, from where the engine's
  // settling always returns it rather than turning.
  function abandonFold(gesture) {
    if (flip.getState() !== 'user_fold') { flip.userStop(gesture.pos, true); return; }
    var rect = flip.getBoundsRect();
    var spine = rect.left + rect.pageWidth;
    var back = flip.getRender().getDirection() === FLIP_BACK;
    var home = { x: spine + (back ? -1 : 1) * rect.pageWidth * 0.9, y: gesture.pos.y };
    // The engine ignores a move within 5 px of where the touch began.
    if (distance(home.x, home.y, gesture.pos.x, gesture.pos.y) <= 5) home.y += home.y > rect.height / 2 ? -8 : 8;
    flip.userMove(home, true);
    flip.userStop(home, false);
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
    var record = pointers[event.pointerId];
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
        zoom.x += event.clientX - prevX;
        zoom.y += event.clientY - prevY;
        clampPan();
        applyZoom(false);
        return;
      }
    }
    // A flip-mode finger folds the page; a hovering mouse gets the corner peek.
    if (!isZoomed() && !pinch) flip.userMove(bookPoint(event.clientX, event.clientY), event.pointerType !== 'mouse');
  }

  function onPointerEnd(event, cancelled) {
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
      var end = bookPoint(cx, cy);
      var dx = end.x - gesture.pos.x;
      // Distance alone decides, so a slow drag turns as well as a flick.
      var commits = !cancelled && Math.abs(dx) > Math.max(MIN_SWIPE_PX, SWIPE_SHARE * bookEl.offsetWidth);
      if (cancelled) abandonFold(gesture);
      else flip.userStop(end, commits || isTap);
      if (commits) {
        if (dx < 0) flip.flipNext();
        else flip.flipPrev();
      }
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
      if (x - rect.left > rect.width / 2) flip.flipNext();
      else flip.flipPrev();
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
    zoom.x -= event.deltaX;
    zoom.y -= event.deltaY;
    clampPan();
    applyZoom(false);
  }

  openBook();
}());
