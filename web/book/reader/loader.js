// The load screen: it stays up while the opening pages decode and the
// engine lays out, then fades into the book; it stays at least a moment so
// that a fast load reads as a transition rather than a flash, and a safety
// timer lifts it whatever happens.

var LOADER_MIN_MS = 900;
var OPENING_IMAGES = 4;
var DECODE_SHARE = 0.85;
var MIN_PROGRESS = 0.06;
var SAFETY_REVEAL_MS = 8000;

var progressFill = document.getElementById('loader-fill');

var loaderStart = now();
var revealed = false;
var decodedCount = 0;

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
