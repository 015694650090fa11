// The page-turn sound in generated books: it plays on real turns only, the
// mute button and its stored preference, the audio unlock, and the fallback
// pool of audio elements when Web Audio is missing or cannot decode.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchChromium } from './lib/chromium.mjs';
import { bookFolder, CAPTURE_ENGINE, PHONE, waitIdle, waitReady, WIDE } from './lib/book-files.mjs';

let browser;
let books;
let soundUrl;

before(async () => {
  browser = await launchChromium();
  books = bookFolder();
  soundUrl = books.write('sound.html', { pageCount: 8, sound: true });
});

after(async () => {
  await browser?.close();
  books?.cleanup();
});

// Records every Web Audio play (its rate and gain) and whether the clip
// decoded, without changing what the player does.
const RECORD_WEB_AUDIO = () => {
  window.audioLog = { decoded: false, starts: [] };
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function (data, ok, fail) {
    return decode.call(this, data, (buffer) => { window.audioLog.decoded = true; ok?.(buffer); }, fail);
  };
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (this instanceof AudioBufferSourceNode) this.gainNode = target;
    return connect.call(this, target, ...rest);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.audioLog.starts.push({ rate: this.playbackRate.value, gain: this.gainNode?.gain.value });
    return start.apply(this, args);
  };
};

// Takes Web Audio away and records the audio elements made and played.
const AUDIO_ELEMENTS_ONLY = () => {
  delete window.AudioContext;
  delete window.webkitAudioContext;
};
const RECORD_ELEMENTS = () => {
  window.elementLog = { made: [], plays: [] };
  const Original = window.Audio;
  window.Audio = function Audio(src) {
    const audio = new Original(src);
    window.elementLog.made.push(audio);
    return audio;
  };
  HTMLMediaElement.prototype.play = function () {
    window.elementLog.plays.push({ index: window.elementLog.made.indexOf(this), at: this.currentTime });
    return Promise.reject(new DOMException('refused in the test', 'NotAllowedError'));
  };
};

async function openBook(url, { viewport = WIDE, initScripts = [], errors = [], context = browser } = {}) {
  const page = await context.newPage({ viewport, reducedMotion: 'reduce' });
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  await page.addInitScript(CAPTURE_ENGINE);
  for (const script of initScripts) await page.addInitScript(script);
  await page.goto(url);
  await waitReady(page);
  return page;
}

async function turn(page, key = 'ArrowRight') {
  const before = await page.evaluate(() => document.getElementById('indicator').textContent);
  await page.keyboard.press(key);
  await page.waitForFunction((text) => document.getElementById('indicator').textContent !== text, before);
  await waitIdle(page);
}

const muteState = (page) => page.evaluate(() => {
  const b = document.getElementById('mute');
  return { face: b.textContent, pressed: b.getAttribute('aria-pressed'), label: b.getAttribute('aria-label'), title: b.title };
});
const MUTED = { face: '\u{1F507}', pressed: 'true', label: 'Turn page sound on', title: 'Sound off' };
const SOUND_ON = { face: '\u{1F50A}', pressed: 'false', label: 'Turn page sound off', title: 'Sound on' };

describe('playing', () => {
  test('a book without sound has no player, no button and no sound hook', async () => {
    const errors = [];
    const page = await openBook(books.write('silent.html', { pageCount: 4 }), { errors });
    const got = await page.evaluate(() => ({
      player: 'FlipSound' in window,
      clip: 'FLIP_SOUND_B64' in window,
      button: Boolean(document.getElementById('mute')),
      // The engine keeps its handlers in a private map.
      hook: window.__flip.events.has('changeState'),
    }));
    assert.deepEqual(got, { player: false, clip: false, button: false, hook: false });
    await turn(page);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('real turns play, each at its own rate; a turn past the end or a fold that returns is silent', async () => {
    const errors = [];
    const page = await openBook(soundUrl, { viewport: PHONE, initScripts: [RECORD_WEB_AUDIO], errors });
    await page.waitForFunction(() => window.audioLog.decoded);
    for (let i = 0; i < 4; i++) await turn(page);
    await turn(page, 'ArrowLeft');
    const starts = await page.evaluate(() => window.audioLog.starts);
    assert.equal(starts.length, 5);
    for (const { rate, gain } of starts) {
      assert.ok(rate >= 0.94 - 1e-6 && rate < 1.06 + 1e-6, `rate ${rate}`);
      assert.ok(Math.abs(gain - 0.55) < 1e-6, `gain ${gain}`);
    }
    assert.ok(new Set(starts.map((s) => s.rate)).size > 1, 'the rate varies from play to play');

    // A short drag folds the page and lets it return: no turn, no sound.
    await page.evaluate(async () => {
      const b = document.getElementById('book').getBoundingClientRect();
      const stage = document.querySelector('.stage');
      const send = (target, type, x) => target.dispatchEvent(new PointerEvent(type, {
        pointerId: 1, pointerType: 'touch', clientX: x, clientY: b.top + b.height / 2, bubbles: true, cancelable: true,
      }));
      const x0 = b.left + b.width * 0.9;
      send(stage, 'pointerdown', x0);
      for (let i = 1; i <= 4; i++) { send(document, 'pointermove', x0 - 10 * i); await new Promise((r) => setTimeout(r, 16)); }
      send(document, 'pointerup', x0 - 40);
    });
    await page.waitForTimeout(300);
    await waitIdle(page);
    assert.equal((await page.evaluate(() => window.audioLog.starts)).length, 5);

    // From the last page, ArrowRight asks for a turn that never starts.
    await page.evaluate(() => window.__flip.turnToPage(7));
    await page.waitForFunction(() => document.getElementById('next').disabled);
    await page.keyboard.press('ArrowRight');
    await page.waitForTimeout(300);
    assert.equal((await page.evaluate(() => window.audioLog.starts)).length, 5);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('a pointer press or a key primes the audio, in the capture phase', async () => {
    const page = await openBook(soundUrl);
    await page.evaluate(() => {
      window.primes = 0;
      window.FlipSound.prime = () => { window.primes += 1; };
      // Listeners that stop the event later on must not keep the unlock from running.
      document.body.addEventListener('pointerdown', (e) => e.stopPropagation());
      document.body.addEventListener('keydown', (e) => e.stopPropagation());
    });
    await page.mouse.click(5, 5);
    await page.keyboard.press('Shift');
    assert.equal(await page.evaluate(() => window.primes), 2);
    await page.close();
  });
});

describe('mute', () => {
  test('the button toggles, stores the choice and keeps it across reloads', async () => {
    const context = await browser.newContext();
    const page = await openBook(soundUrl, { context, initScripts: [RECORD_WEB_AUDIO] });
    await page.waitForFunction(() => window.audioLog.decoded);
    assert.deepEqual(await muteState(page), SOUND_ON);
    assert.equal(await page.evaluate(() => localStorage.getItem('flipbook:muted')), null);

    await page.click('#mute');
    assert.deepEqual(await muteState(page), MUTED);
    assert.equal(await page.evaluate(() => localStorage.getItem('flipbook:muted')), '1');

    await page.reload();
    await waitReady(page);
    await page.waitForFunction(() => window.audioLog.decoded);
    assert.deepEqual(await muteState(page), MUTED);
    await turn(page);
    assert.equal((await page.evaluate(() => window.audioLog.starts)).length, 0, 'muted turns are silent');

    await page.click('#mute');
    assert.deepEqual(await muteState(page), SOUND_ON);
    assert.equal(await page.evaluate(() => localStorage.getItem('flipbook:muted')), '0');
    await turn(page);
    assert.equal((await page.evaluate(() => window.audioLog.starts)).length, 1);
    await context.close();
  });

  test('storage that cannot be read or written leaves the sound on and working', async () => {
    const errors = [];
    const noStorage = () => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError'); } });
    };
    const page = await openBook(soundUrl, { initScripts: [noStorage, RECORD_WEB_AUDIO], errors });
    await page.waitForFunction(() => window.audioLog.decoded);
    assert.deepEqual(await muteState(page), SOUND_ON);
    await page.click('#mute');
    assert.deepEqual(await muteState(page), MUTED);
    await page.click('#mute');
    await turn(page);
    assert.equal((await page.evaluate(() => window.audioLog.starts)).length, 1);
    assert.deepEqual(errors, []);
    await page.close();
  });
});

describe('audio elements', () => {
  // Each way Web Audio can be missing or fail ends on the same pool of four.
  const failures = {
    'no Web Audio': AUDIO_ELEMENTS_ONLY,
    'a decode that fails by callback and by promise': () => {
      BaseAudioContext.prototype.decodeAudioData = function (data, ok, fail) {
        setTimeout(() => fail?.(new DOMException('bad clip', 'EncodingError')), 0);
        return Promise.reject(new DOMException('bad clip', 'EncodingError'));
      };
    },
    'a decode that only calls back': () => {
      BaseAudioContext.prototype.decodeAudioData = function (data, ok, fail) {
        setTimeout(() => fail?.(null), 0);
      };
    },
    'a decode that throws': () => {
      BaseAudioContext.prototype.decodeAudioData = function () { throw new TypeError('no decoder'); };
    },
    'a context that cannot be made': () => {
      window.AudioContext = function () { throw new Error('no audio device'); };
    },
  };
  for (const [name, failure] of Object.entries(failures)) {
    test(`${name}: five quick turns use elements 0, 1, 2, 3, 0`, async () => {
      const errors = [];
      const page = await openBook(soundUrl, { viewport: PHONE, initScripts: [failure, RECORD_ELEMENTS], errors });
      await page.waitForFunction(() => window.elementLog.made.length === 4);
      await page.waitForTimeout(100);
      const made = await page.evaluate(() => window.elementLog.made.map((a) => ({
        src: a.src.slice(0, 23), preload: a.preload, volume: a.volume,
      })));
      assert.deepEqual(made, Array(4).fill({ src: 'data:audio/mpeg;base64,', preload: 'auto', volume: 0.55 }));

      // Turns before the previous one ends: each completes the last at once.
      await page.evaluate(async () => {
        window.elementLog.made[0].currentTime = 0.3;
        for (let i = 0; i < 5; i++) {
          document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
          await new Promise((r) => setTimeout(r, 60));
        }
      });
      await waitIdle(page);
      const plays = await page.evaluate(() => window.elementLog.plays);
      assert.deepEqual(plays.map((p) => p.index), [0, 1, 2, 3, 0]);
      assert.ok(plays.every((p) => p.at === 0), 'each play starts from the beginning');
      // Refused plays are swallowed; nothing reaches the console.
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
