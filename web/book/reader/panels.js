// Panels that open above the controls from a button of their own (the
// contents list, the search): one is open at a time; Escape, the focus
// going elsewhere or a press elsewhere closes it, and its button says
// whether it is open.

var controlPanels = [];

// Makes `panel` the panel `button` opens and closes: `uses.opened()` runs
// each time it has opened, to place the focus, and `uses.keys(event)` has
// every key pressed in it but Escape. Returns the handle the other calls take.
function controlPanel(button, panel, uses) {
  var handle = { button: button, panel: panel, opened: uses.opened, keys: uses.keys };
  controlPanels.push(handle);
  button.addEventListener('click', function () {
    if (panelOpen(handle)) closePanel(handle, true);
    else openPanel(handle);
  });
  // The focus stays where it went.
  panel.addEventListener('focusout', function (event) {
    var to = event.relatedTarget;
    if (to && !panel.contains(to) && to !== button) closePanel(handle, false);
  });
  document.addEventListener('pointerdown', function (event) {
    if (panelOpen(handle) && !panel.contains(event.target) && !button.contains(event.target)) closePanel(handle, false);
  }, true);
  return handle;
}

function panelOpen(handle) {
  return Boolean(handle) && !handle.panel.hidden;
}

function openPanel(handle) {
  for (var i = 0; i < controlPanels.length; i++) {
    if (controlPanels[i] !== handle && panelOpen(controlPanels[i])) closePanel(controlPanels[i], false);
  }
  handle.panel.hidden = false;
  handle.button.setAttribute('aria-expanded', 'true');
  handle.opened();
}

function closePanel(handle, focusButton) {
  handle.panel.hidden = true;
  handle.button.setAttribute('aria-expanded', 'false');
  if (focusButton) handle.button.focus();
}

// Escape closes the open panel, whatever has the focus; keys typed in a
// panel are the panel's, and turn no page. True when the key was taken.
function onPanelKey(event) {
  for (var i = 0; i < controlPanels.length; i++) {
    var handle = controlPanels[i];
    if (!panelOpen(handle)) continue;
    if (event.key === 'Escape' || event.key === 'Esc') {
      closePanel(handle, true);
      event.preventDefault();
      return true;
    }
    if (!handle.panel.contains(event.target)) return false;
    handle.keys(event);
    return true;
  }
  return false;
}

whenKey(onPanelKey);
