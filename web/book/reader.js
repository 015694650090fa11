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
  // With reduced motion a turn ends on the next frame; the engine refuses 0.
  var INSTANT_TURN_MS = 1;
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
  // Longer than any settling animation of the engine (at most its flipping
  // time), after which a gesture that has ended leaves it at rest.
  var REST_CHECK_MS = 1000;
  var REST_CHECKS = 5;

  // Deep links: #page=N as the indicator counts, #page=cover, #page=back.
  var ADDRESS_PATTERN = /^#page=(cover|back|\d+)$/;
  var ADDRESS_PREFIX = '#page=';

  // The engine's number for a backward turn (its FlipDirection.BACK).
  var FLIP_BACK = 1;

  // Text layers: the font their runs are measured in (the stylesheet sets
  // the same), and how many pages either side of those on screen are made
  // ready, so that a page being turned into view is aligned already.
  var TEXT_FONT = 'sans-serif';
  var FIT_REACH = 2;

  var body = document.body;
  var stage = document.querySelector('.stage');
  var zoomFrame = document.getElementById('zoom');
  var bookEl = document.getElementById('book');
  var prevButton = document.getElementById('prev');
  var nextButton = document.getElementById('next');
  var indicator = document.getElementById('indicator');
  var progressFill = document.getElementById('loader-fill');
  var contentsButton = document.getElementById('contents');
  var contentsPanel = document.getElementById('contents-list');
  var sound = window.FlipSound || null;
  var motionQuery = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

  var pageEls = childrenWithClass(bookEl, 'page');
  var SHEET_COUNT = pageEls.length;
  var LAST = SHEET_COUNT - 1;
  var HAS_BACK = SHEET_COUNT > 2 && SHEET_COUNT % 2 === 0;
  var CONTENT_PAGES = SHEET_COUNT - 1 - (HAS_BACK ? 1 : 0);
  var PAGE_RATIO = readRatio();
  var BASE_HEIGHT = Math.round(BASE_WIDTH / PAGE_RATIO);

  var OPENING_PAGE = readAddress();
  var HAS_LAYERS = bookEl ? bookEl.querySelector('.page__text, .page__links') !== null : false;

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
  var restTimer = null;
  // A press that belongs to a link or to text being selected, not to a fold.
  var aside = null;
  var suppressClick = false;
  var fitStates = [];
  var measureContext = null;
  var fontPx = 0;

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

  function refresh() {
    var shown = shownPages();
    indicator.textContent = label(shown.first, shown.landscape);
    prevButton.disabled = !canTurn(false);
    nextButton.disabled = !canTurn(true);
    followAddress(shown);
    if (HAS_LAYERS) {
      sizeLayers();
      fitAround(shown.first, shown.last);
    }
  }

  // ---- Address ----

  // The page index an address names, or -1 when it names none of this book.
  function readAddress() {
    return addressIndex(window.location.hash);
  }

  function addressIndex(hash) {
    var match = ADDRESS_PATTERN.exec(hash || '');
    if (!match) return -1;
    if (match[1] === 'cover') return 0;
    if (match[1] === 'back') return HAS_BACK ? LAST : -1;
    var page = parseInt(match[1], 10);
    return page >= 1 && page <= CONTENT_PAGES ? page : -1;
  }

  function addressOf(index) {
    if (index === 0) return 'cover';
    if (HAS_BACK && index === LAST) return 'back';
    return String(index);
  }

  // Keeps the address naming a page on screen, without a new history entry,
  // so that a shared address opens where the reader was and Back still
  // leaves the book. A bare address stays bare until the first turn.
  function followAddress(shown) {
    var named = readAddress();
    if (named >= shown.first && named <= shown.last) return;
    if (named < 0 && shown.first === 0 && !ADDRESS_PATTERN.test(window.location.hash)) return;
    try {
      window.history.replaceState(window.history.state, '', ADDRESS_PREFIX + addressOf(shown.first));
    } catch (error) {
      // A sandboxed frame may refuse; the book reads on regardless.
    }
  }

  // A link inside the book, or the reader editing the address, turns there.
  function onAddressChange() {
    var index = readAddress();
    if (index >= 0) goTo(index);
  }

  // ---- Turning ----

  // Asked of the engine only where there is a page: its own refusal clears
  // a fold under way and leaves it drawn half-turned.
  function turn(forward) {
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

  // One animated turn straight to the spread that holds page `index`.
  function goTo(index) {
    resetZoom(true);
    if (HAS_LAYERS) fitAround(index, index + 1);
    flip.flip(index);
  }

  function prefersReducedMotion() {
    return Boolean(motionQuery && motionQuery.matches);
  }

  // The engine reads its flipping time at each turn, so a change of the
  // preference applies from the next turn on.
  function applyMotion() {
    flip.getSettings().flippingTime = prefersReducedMotion() ? INSTANT_TURN_MS : FLIPPING_TIME_MS;
  }

  function playTurnSound() {
    if (sound) sound.play();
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
      applyMotion();
      flip.loadFromHTML(pageEls);
      if (OPENING_PAGE > 0) flip.turnToPage(OPENING_PAGE);
    } catch (error) {
      // The safety reveal still lifts the load screen.
      flip = null;
      if (window.console) console.error('The flipbook could not start:', error);
      return;
    }

    flip.on('init', function () { refresh(); reveal(); });
    flip.on('flip', refresh);
    flip.on('changeOrientation', refresh);
    if (sound) bindSound();
    bindGestures();

    prevButton.addEventListener('click', turnPrev);
    nextButton.addEventListener('click', turnNext);
    document.addEventListener('click', onLinkClick, true);
    if (contentsButton && contentsPanel) bindContents();
    document.addEventListener('keydown', onKey);
    window.addEventListener('resize', scheduleRefit);
    window.addEventListener('orientationchange', scheduleRefit);
    window.addEventListener('hashchange', onAddressChange);
    if (motionQuery && motionQuery.addEventListener) motionQuery.addEventListener('change', applyMotion);
    else if (motionQuery && motionQuery.addListener) motionQuery.addListener(applyMotion);
  }

  function isFramed() {
    return Boolean(window.parent) && window.parent !== window;
  }

  // What a key does: 'next', 'prev', 'first', 'last', or nothing.
  function keyTurn(event) {
    var key = event.key;
    if (key === 'ArrowRight' || key === 'Right') return 'next';
    if (key === 'ArrowLeft' || key === 'Left') return 'prev';
    // Browser shortcuts such as Ctrl+PageDown keep their meaning.
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    if (key === 'PageDown') return 'next';
    if (key === 'PageUp') return 'prev';
    if (key === 'Home') return 'first';
    if (key === 'End') return 'last';
    // Space on a focused button presses that button instead, and on a link
    // it is no page turn either.
    var tag = event.target && event.target.tagName;
    if ((key === ' ' || key === 'Spacebar') && tag !== 'BUTTON' && tag !== 'A') {
      return event.shiftKey ? 'prev' : 'next';
    }
    return null;
  }

  function onKey(event) {
    var key = event.key;
    if (contentsOpen() && onContentsKey(event)) return;
    if (key === 'Escape' || key === 'Esc') {
      if (isZoomed()) resetZoom(true);
      else if (isFramed()) window.parent.postMessage({ vellumo: 'escape' }, '*');
      return;
    }
    var turn = keyTurn(event);
    if (!turn) return;
    if (turn === 'next') turnNext();
    else if (turn === 'prev') turnPrev();
    else goTo(turn === 'first' ? 0 : LAST);
    // No page scrolling.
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

  // ---- Text and link layers ----

  // The book's font size is one page's height, so the layers size their
  // text in fractions of the page and follow every layout; the zoom scales
  // them with the pages.
  function sizeLayers() {
    var height = flip.getBoundsRect().height;
    if (!(height > 0) || height === fontPx) return;
    fontPx = height;
    bookEl.style.fontSize = height + 'px';
  }

  function fitAround(first, last) {
    for (var i = Math.max(0, first - FIT_REACH); i <= Math.min(LAST, last + FIT_REACH); i++) fitPage(i);
  }

  // Places page `index`'s layers over its picture, which a page of another
  // shape than the book's shows letterboxed, and stretches each run of text
  // to the width it has in the picture, so that selections and find
  // highlights lie over the words. Done once per page, when it is first
  // near the pages on screen, since it needs the picture's own size.
  function fitPage(index) {
    if (fitStates[index]) return;
    var pageEl = pageEls[index];
    var layers = childrenWithClass(pageEl, 'page__text').concat(childrenWithClass(pageEl, 'page__links'));
    var img = pageEl.getElementsByTagName('img')[0];
    if (!layers.length || !img) {
      fitStates[index] = 'done';
      return;
    }
    if (!img.naturalWidth || !img.naturalHeight) {
      // A picture that failed keeps its layers on the whole page.
      if (img.complete) { fitStates[index] = 'done'; return; }
      fitStates[index] = 'waiting';
      img.addEventListener('load', function () {
        fitStates[index] = null;
        fitPage(index);
      });
      return;
    }
    fitStates[index] = 'done';
    var imageRatio = img.naturalWidth / img.naturalHeight;
    var w = Math.min(1, imageRatio / PAGE_RATIO);
    var h = Math.min(1, PAGE_RATIO / imageRatio);
    for (var i = 0; i < layers.length; i++) {
      var style = layers[i].style;
      style.left = (1 - w) * 50 + '%';
      style.top = (1 - h) * 50 + '%';
      style.width = w * 100 + '%';
      style.height = h * 100 + '%';
      style.fontSize = h + 'em';
    }
    var text = childrenWithClass(pageEl, 'page__text')[0];
    if (text) stretchRuns(text, imageRatio);
  }

  function stretchRuns(layer, imageRatio) {
    var runs = layer.children;
    for (var i = 0; i < runs.length; i++) {
      var run = runs[i];
      var width = parseFloat(run.getAttribute('data-w'));
      var size = parseFloat(run.style.fontSize);
      var natural = emWidth(run.textContent.replace(/\s+$/, ''));
      if (width > 0 && size > 0 && natural > 0) {
        run.style.transform = 'scaleX(' + (width * imageRatio / (size * natural)) + ')';
      }
    }
  }

  // The width of `text` in ems of the layers' font.
  function emWidth(text) {
    if (!measureContext) {
      var canvas = document.createElement('canvas');
      measureContext = canvas.getContext ? canvas.getContext('2d') : null;
      if (!measureContext) return 0;
      measureContext.font = '100px ' + TEXT_FONT;
    }
    return measureContext.measureText(text).width / 100;
  }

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
    // The address names the page the link went to, without a new history
    // entry, as for every turn.
    try {
      window.history.replaceState(window.history.state, '', ADDRESS_PREFIX + addressOf(index));
    } catch (error) {
      // A sandboxed frame may refuse; the turn does not need it.
    }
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

  // Ends a press on a link or on text. A swipe that began on a link still
  // turns the page, and is no click; a click on text, with nothing selected
  // before or after it, is a tap like anywhere else on the page.
  function endAside(event, cancelled) {
    var gesture = aside;
    aside = null;
    if (cancelled) return;
    var dx = event.clientX - gesture.client.x;
    var moved = distance(event.clientX, event.clientY, gesture.client.x, gesture.client.y);
    if (gesture.mode === 'link') {
      if (moved >= TAP_MOVE_PX) suppressClick = true;
      if (!isZoomed() && Math.abs(dx) > Math.max(MIN_SWIPE_PX, SWIPE_SHARE * bookEl.offsetWidth)) turn(dx < 0);
      return;
    }
    if (moved < TAP_MOVE_PX && now() - gesture.t < TAP_MS && !gesture.hadSelection && !hasSelection()) {
      handleTap(event.clientX, event.clientY);
    }
  }

  // ---- Contents ----

  function contentsOpen() {
    return Boolean(contentsPanel) && !contentsPanel.hidden;
  }

  function contentsEntries() {
    return Array.prototype.slice.call(contentsPanel.getElementsByTagName('a'));
  }

  function bindContents() {
    contentsButton.addEventListener('click', function () {
      if (contentsOpen()) closeContents(true);
      else openContents();
    });
    // Focus or a press elsewhere closes the list; the focus stays where it went.
    contentsPanel.addEventListener('focusout', function (event) {
      var to = event.relatedTarget;
      if (to && !contentsPanel.contains(to) && to !== contentsButton) closeContents(false);
    });
    document.addEventListener('pointerdown', function (event) {
      if (contentsOpen() && !contentsPanel.contains(event.target) && !contentsButton.contains(event.target)) {
        closeContents(false);
      }
    }, true);
  }

  // Opens on the entry of the page on screen, or the first.
  function openContents() {
    contentsPanel.hidden = false;
    contentsButton.setAttribute('aria-expanded', 'true');
    var entries = contentsEntries();
    var shown = shownPages();
    var current = entries[0];
    for (var i = 0; i < entries.length; i++) {
      if (addressIndex(entries[i].getAttribute('href')) <= shown.last) current = entries[i];
    }
    if (current) current.focus();
  }

  function closeContents(focusButton) {
    contentsPanel.hidden = true;
    contentsButton.setAttribute('aria-expanded', 'false');
    if (focusButton) contentsButton.focus();
  }

  // Keys while the list is open: Escape closes it, the arrows, Home and End
  // move through it, and nothing typed in it turns a page. True when the
  // key was the list's.
  function onContentsKey(event) {
    var key = event.key;
    if (key === 'Escape' || key === 'Esc') {
      closeContents(true);
      event.preventDefault();
      return true;
    }
    if (!contentsPanel.contains(event.target)) return false;
    var entries = contentsEntries();
    var at = entries.indexOf(event.target);
    var to = -1;
    if (key === 'ArrowDown' || key === 'Down') to = (at + 1) % entries.length;
    else if (key === 'ArrowUp' || key === 'Up') to = (at - 1 + entries.length) % entries.length;
    else if (key === 'Home') to = 0;
    else if (key === 'End') to = entries.length - 1;
    if (to >= 0) {
      entries[to].focus();
      event.preventDefault();
    }
    return true;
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
    // The opening page, the one before it and the two after: enough for
    // either mode and the first turn, wherever the book opens.
    var first = Math.max(0, Math.min(OPENING_PAGE - 1, images.length - OPENING_IMAGES));
    var opening = Array.prototype.slice.call(images, first, first + OPENING_IMAGES);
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
    var muteButton = document.getElementById('mute');
    flip.on('changeState', function (event) {
      // The engine only reaches "flipping" over a real turn, never for a fold
      // that snaps back or a turn asked for past the last page. A released
      // drag that the engine completes never gets there: see settleFold.
      if (event.data === 'flipping') playTurnSound();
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
    // The default is cancelled below, which also keeps the focus where it
    // was: in a frame, the page around the book would get its keys.
    if (isFramed()) window.focus();
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    // A mouse pointer still counted as down lost its release on the way.
    if (event.pointerType === 'mouse' && pointers[event.pointerId]) onPointerEnd(event, true);
    suppressClick = false;
    var owner = HAS_LAYERS && pointerIds().length === 0 ? pressOwner(event) : null;
    if (owner) {
      // The browser keeps this press: it follows the link or selects text.
      aside = { id: event.pointerId, mode: owner, client: { x: event.clientX, y: event.clientY }, t: now(),
        hadSelection: hasSelection() };
      return;
    }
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
  // through "flipping", so its sound is played here.
  function settleFold(gesture, end) {
    var fold = foldUnderWay();
    if (!fold && flip.getState() === 'user_fold') {
      abandonFold(gesture);
      return;
    }
    var turns = fold !== null && fold.getPosition().x <= 0;
    flip.userStop(end, false);
    if (turns) playTurnSound();
  }

  // Ends a one-finger gesture on the page: a swipe toward a page turns to it;
  // a tap, a cancel or a swipe toward no page leaves the page as it was; any
  // other drag is settled by the engine.
  function endFold(gesture, end, cancelled, isTap) {
    var dx = end.x - gesture.pos.x;
    var forward = dx < 0;
    // Distance alone decides, so a slow drag turns as well as a flick.
    var swipe = !cancelled && Math.abs(dx) > Math.max(MIN_SWIPE_PX, SWIPE_SHARE * bookEl.offsetWidth);
    if (swipe && canTurn(forward)) {
      flip.userStop(end, true);
      turn(forward);
    } else if (swipe || cancelled || isTap) {
      abandonFold(gesture);
    } else {
      settleFold(gesture, end);
    }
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
        zoom.x += event.clientX - prevX;
        zoom.y += event.clientY - prevY;
        clampPan();
        applyZoom(false);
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
      turn(x - rect.left > rect.width / 2);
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
