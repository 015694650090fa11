// Full screen: a button in the controls and the F key put the whole book on
// the screen and take it back, and Escape leaves. The book refits itself as
// for any resize. Safari names the API with a webkit prefix; where there is
// none (an iPhone), or a frame does not allow it, the button stays hidden
// and F does nothing.

var fullScreenButton = document.getElementById('fullscreen');
var rootEl = document.documentElement;

function fullScreenAvailable() {
  return Boolean(document.fullscreenEnabled || document.webkitFullscreenEnabled) &&
    Boolean(rootEl.requestFullscreen || rootEl.webkitRequestFullscreen);
}

function fullScreenElement() {
  return document.fullscreenElement || document.webkitFullscreenElement || null;
}

// A refused request (no user action behind it, a frame that forbids it)
// leaves the book as it was.
function ignoreRefusal(result) {
  if (result && typeof result.then === 'function') result.then(null, function () {});
}

function enterFullScreen() {
  ignoreRefusal(rootEl.requestFullscreen ? rootEl.requestFullscreen() : rootEl.webkitRequestFullscreen());
}

function leaveFullScreen() {
  ignoreRefusal(document.exitFullscreen ? document.exitFullscreen() : document.webkitExitFullscreen());
}

function toggleFullScreen() {
  if (fullScreenElement()) leaveFullScreen();
  else enterFullScreen();
}

function onFullScreenChange() {
  var on = fullScreenElement() !== null;
  fullScreenButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  fullScreenButton.title = on ? 'Leave full screen (F)' : 'Full screen (F)';
}

function isTextField(node) {
  var tag = node && node.tagName;
  return tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT' || Boolean(node && node.isContentEditable);
}

// F toggles, unless typed into a field or with a browser shortcut's
// modifiers. Escape leaves full screen before it does anything else (an
// engine that leaves by itself usually keeps the key from the page).
function onFullScreenKey(event) {
  var key = event.key;
  if ((key === 'Escape' || key === 'Esc') && fullScreenElement()) {
    leaveFullScreen();
    event.preventDefault();
    return true;
  }
  if ((key !== 'f' && key !== 'F') || event.ctrlKey || event.altKey || event.metaKey || isTextField(event.target)) {
    return false;
  }
  toggleFullScreen();
  event.preventDefault();
  return true;
}

function bindFullScreen() {
  fullScreenButton.addEventListener('click', toggleFullScreen);
  document.addEventListener('fullscreenchange', onFullScreenChange);
  document.addEventListener('webkitfullscreenchange', onFullScreenChange);
}

if (fullScreenButton && fullScreenAvailable()) {
  fullScreenButton.hidden = false;
  whenStarted(bindFullScreen);
  whenKey(onFullScreenKey);
}
