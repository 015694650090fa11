// The page-turn sound. Decodes the clip carried in FLIP_SOUND_B64 through Web
// Audio, or falls back to a small pool of audio elements, and publishes the
// player as FlipSound. Every failure ends in silence, never in an error.
(function () {
  'use strict';

  var VOLUME = 0.55;
  var STORAGE_KEY = 'flipbook:muted';
  var POOL_SIZE = 4;
  var RATE_LOW = 0.94;
  var RATE_SPREAD = 0.12;

  var muted = false;
  var ctx = null;
  var buffer = null;
  var pool = null;
  var poolIndex = 0;

  function ignore() {}

  function clipUrl() {
    return 'data:audio/mpeg;base64,' + window.FLIP_SOUND_B64;
  }

  function clipBytes() {
    var text = window.atob(window.FLIP_SOUND_B64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes.buffer;
  }

  // A small pool lets quick successive turns overlap their sounds.
  function usePool() {
    try {
      var elements = [];
      for (var i = 0; i < POOL_SIZE; i++) {
        var audio = new window.Audio(clipUrl());
        audio.preload = 'auto';
        audio.volume = VOLUME;
        elements.push(audio);
      }
      pool = elements;
      poolIndex = 0;
    } catch (error) {
      pool = null;
    }
  }

  // Decoding starts at once rather than on the first gesture, or the first
  // turn would be silent while the clip was still decoding. The context stays
  // suspended until prime() runs inside a user gesture.
  function load() {
    var AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) { usePool(); return; }

    var failed = false;
    function fail() {
      if (failed) return;
      failed = true;
      if (ctx && ctx.close) {
        try { ctx.close().then(null, ignore); } catch (error) { /* already closed */ }
      }
      ctx = null;
      buffer = null;
      usePool();
    }

    try {
      ctx = new AudioContextClass();
      // Older Safari answers only through the callbacks and returns nothing;
      // newer browsers also reject the promise, which must not go uncaught.
      var pending = ctx.decodeAudioData(clipBytes(), function (decoded) {
        if (!failed) buffer = decoded;
      }, fail);
      if (pending && typeof pending.then === 'function') pending.then(null, fail);
    } catch (error) {
      fail();
    }
  }

  function resume() {
    var pending = ctx.resume();
    if (pending && typeof pending.then === 'function') pending.then(null, ignore);
  }

  function prime() {
    if (!ctx || ctx.state !== 'suspended') return;
    try { resume(); } catch (error) { /* stays silent */ }
  }

  function play() {
    if (muted) return;
    if (buffer && ctx) {
      try {
        if (ctx.state === 'suspended') resume();
        var source = ctx.createBufferSource();
        source.buffer = buffer;
        // A little detune each time keeps repeated turns from sounding looped.
        source.playbackRate.value = RATE_LOW + Math.random() * RATE_SPREAD;
        var gain = ctx.createGain();
        gain.gain.value = VOLUME;
        source.connect(gain);
        gain.connect(ctx.destination);
        source.start(0);
      } catch (error) { /* stays silent */ }
      return;
    }
    if (pool) {
      var audio = pool[poolIndex];
      poolIndex = (poolIndex + 1) % pool.length;
      try {
        audio.currentTime = 0;
        var pending = audio.play();
        if (pending && typeof pending.then === 'function') pending.then(null, ignore);
      } catch (error) { /* not ready or no codec: this turn stays silent */ }
    }
  }

  function isMuted() {
    return muted;
  }

  function setMuted(value) {
    muted = !!value;
    try {
      window.localStorage.setItem(STORAGE_KEY, muted ? '1' : '0');
    } catch (error) { /* the preference just is not kept */ }
  }

  try {
    muted = window.localStorage.getItem(STORAGE_KEY) === '1';
  } catch (error) {
    muted = false;
  }
  load();

  window.FlipSound = { prime: prime, play: play, isMuted: isMuted, setMuted: setMuted };
}());
