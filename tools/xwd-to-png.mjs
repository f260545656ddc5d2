#!/usr/bin/env node
// Converts an X window dump (the output of `xwd`) into a PNG, optionally cropped, so a screenshot
// of a private X server needs nothing beyond xwd and node.
//
//   node tools/xwd-to-png.mjs INPUT.xwd OUTPUT.png [--crop X,Y,WIDTH,HEIGHT]

import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const HEADER_FIELDS = [
  'headerSize', 'fileVersion', 'pixmapFormat', 'pixmapDepth', 'width', 'height', 'xoffset',
  'byteOrder', 'bitmapUnit', 'bitmapBitOrder', 'bitmapPad', 'bitsPerPixel', 'bytesPerLine',
  'visualClass', 'redMask', 'greenMask', 'blueMask', 'bitsPerRgb', 'colormapEntries', 'ncolors',
];
const Z_PIXMAP = 2;
const TRUE_COLOR = 4;
const DIRECT_COLOR = 5;

export function parseXwd(buf) {
  const h = {};
  HEADER_FIELDS.forEach((name, i) => { h[name] = buf.readUInt32BE(i * 4); });
  if (h.fileVersion !== 7 || h.pixmapFormat !== Z_PIXMAP) throw new Error('not a ZPixmap XWD dump');
  if (h.visualClass !== TRUE_COLOR && h.visualClass !== DIRECT_COLOR) {
    throw new Error(`unsupported visual class ${h.visualClass}`);
  }
  if (h.bitsPerPixel !== 32 && h.bitsPerPixel !== 24) {
    throw new Error(`unsupported ${h.bitsPerPixel} bits per pixel`);
  }
  const start = h.headerSize + h.ncolors * 12;
  if (start + h.bytesPerLine * h.height > buf.length) throw new Error('truncated XWD dump');
  return { ...h, pixels: buf.subarray(start) };
}

function channel(value, mask) {
  if (mask === 0) return 0;
  const shift = 31 - Math.clz32(mask & -mask);
  const v = (value & mask) >>> shift;
  const max = mask >>> shift;
  return Math.round((v * 255) / max);
}

function readPixel(img, offset) {
  const bytes = img.bitsPerPixel / 8;
  let v = 0;
  for (let i = 0; i < bytes; i++) {
    const b = img.pixels[offset + i];
    v = img.byteOrder === 0 ? v | (b << (8 * i)) : (v << 8) | b;
  }
  return v >>> 0;
}

export function toRgbRows(img, crop) {
  const { x, y, width, height } = crop;
  const rows = Buffer.alloc(height * (1 + width * 3));
  let o = 0;
  for (let row = y; row < y + height; row++) {
    rows[o++] = 0;  // filter: none
    for (let col = x; col < x + width; col++) {
      const v = readPixel(img, row * img.bytesPerLine + (col * img.bitsPerPixel) / 8);
      rows[o++] = channel(v, img.redMask);
      rows[o++] = channel(v, img.greenMask);
      rows[o++] = channel(v, img.blueMask);
    }
  }
  return rows;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

export function encodePng(width, height, rgbRows) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;  // bit depth
  ihdr[9] = 2;  // colour type RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rgbRows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function clampCrop(img, spec) {
  if (!spec) return { x: 0, y: 0, width: img.width, height: img.height };
  const [x0, y0, w0, h0] = spec.split(',').map(Number);
  const x = Math.max(0, Math.min(img.width - 1, x0 | 0));
  const y = Math.max(0, Math.min(img.height - 1, y0 | 0));
  return {
    x, y,
    width: Math.max(1, Math.min(img.width - x, w0 | 0)),
    height: Math.max(1, Math.min(img.height - y, h0 | 0)),
  };
}

function main(argv) {
  const [input, output] = argv;
  const cropAt = argv.indexOf('--crop');
  if (!input || !output) {
    console.error('usage: xwd-to-png.mjs INPUT.xwd OUTPUT.png [--crop X,Y,WIDTH,HEIGHT]');
    return 2;
  }
  const img = parseXwd(readFileSync(input));
  const crop = clampCrop(img, cropAt >= 0 ? argv[cropAt + 1] : undefined);
  writeFileSync(output, encodePng(crop.width, crop.height, toRgbRows(img, crop)));
  return 0;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  try {
    process.exitCode = main(process.argv.slice(2));
  } catch (err) {
    console.error(`xwd-to-png: ${err.message}`);
    process.exitCode = 1;
  }
}
