// The reader's side of the page-turn sound (the player is FlipSound, in a
// book made with sound): a sound on each real turn, the mute button, and
// the audio unlock that browsers ask for.

var sound = window.FlipSound || null;

function playTurnSound() {
  if (sound) sound.play();
}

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

if (sound) whenStarted(bindSound);
