// Zoom: the zoom frame's scale and pan, kept so that the scaled book always
// covers its frame; every turn starts whole again.

var MAX_ZOOM = 4;
var ZOOM_SNAP = 1.02;

var zoom = { s: 1, x: 0, y: 0 };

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

function panBy(dx, dy) {
  zoom.x += dx;
  zoom.y += dy;
  clampPan();
  applyZoom(false);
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
