// The page-turn clip must have exactly the frame layout books are built
// around, so every frame header is read and checked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const clip = readFileSync(fileURLToPath(new URL('../../web/book/flip-sound.mp3', import.meta.url)));

// MPEG-1 Layer III bit rates (kbit/s) by index, and sample rates (Hz) by index.
const BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320];
const SAMPLE_RATES = [44100, 48000, 32000];

function readHeader(bytes, offset) {
  const h = bytes.readUInt32BE(offset);
  const header = {
    sync: h >>> 21 === 0x7ff,
    version: (h >>> 19) & 3, // 3 = MPEG-1
    layer: (h >>> 17) & 3, // 1 = Layer III
    noCrc: ((h >>> 16) & 1) === 1,
    bitrate: BITRATES[(h >>> 12) & 15],
    sampleRate: SAMPLE_RATES[(h >>> 10) & 3],
    padding: (h >>> 9) & 1,
    mode: (h >>> 6) & 3, // 3 = single channel
  };
  header.length = Math.floor((144 * header.bitrate * 1000) / header.sampleRate) + header.padding;
  return header;
}

test('the clip is 31 mono MPEG-1 Layer III frames of 768 bytes at 256 kbit/s and 48 kHz', () => {
  assert.equal(clip.length, 23808);
  let offset = 0;
  let frames = 0;
  while (offset < clip.length) {
    const header = readHeader(clip, offset);
    assert.deepEqual(
      { ...header, length: undefined },
      { sync: true, version: 3, layer: 1, noCrc: true, bitrate: 256, sampleRate: 48000, padding: 0, mode: 3, length: undefined },
      `frame ${frames} at byte ${offset}`,
    );
    assert.equal(header.length, 768);
    offset += header.length;
    frames += 1;
  }
  assert.equal(offset, clip.length);
  assert.equal(frames, 31);
  assert.equal(clip.toString('base64').length, 31744);
});

test('the clip carries no ID3 tag and no Xing, Info or LAME header', () => {
  assert.notEqual(clip.subarray(0, 3).toString('latin1'), 'ID3');
  assert.notEqual(clip.subarray(clip.length - 128, clip.length - 125).toString('latin1'), 'TAG');
  assert.notEqual(clip.subarray(clip.length - 10, clip.length - 7).toString('latin1'), '3DI');
  // The tag would sit in the first frame's side-info area; search the whole frame.
  const first = clip.subarray(0, 768).toString('latin1');
  for (const tag of ['Xing', 'Info', 'LAME']) assert.ok(!first.includes(tag), tag);
});
