#!/usr/bin/env node
// Draws the page and install icons into web/public: icon.svg, the PNG sizes
// and favicon.ico (PNG entries). The shape is one rounded square with a ring
// and a tail; run again after changing it:  node scripts/pack-assets-icons.mjs
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const out = join(new URL("..", import.meta.url).pathname, "web", "public");
const BG = [0x1f, 0x5f, 0xd1];
const FG = [0xff, 0xff, 0xff];

// Geometry on a 0..1 square.
const corner = 0.22;
const ring = { cx: 0.47, cy: 0.47, r: 0.25, w: 0.085 };
const tail = { x1: 0.56, y1: 0.56, x2: 0.74, y2: 0.74, w: 0.09 };

function inRoundedSquare(x, y) {
  const dx = Math.max(corner - x, x - (1 - corner), 0);
  const dy = Math.max(corner - y, y - (1 - corner), 0);
  return dx * dx + dy * dy <= corner * corner && x >= 0 && x <= 1 && y >= 0 && y <= 1;
}
function inRing(x, y) {
  const d = Math.hypot(x - ring.cx, y - ring.cy);
  return Math.abs(d - ring.r) <= ring.w / 2;
}
function inTail(x, y) {
  const vx = tail.x2 - tail.x1, vy = tail.y2 - tail.y1;
  const t = Math.max(0, Math.min(1, ((x - tail.x1) * vx + (y - tail.y1) * vy) / (vx * vx + vy * vy)));
  return Math.hypot(x - (tail.x1 + t * vx), y - (tail.y1 + t * vy)) <= tail.w / 2;
}

function render(size) {
  const S = 4; // samples per axis
  const rgba = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let bg = 0, fg = 0;
      for (let sy = 0; sy < S; sy++) {
        for (let sx = 0; sx < S; sx++) {
          const x = (px + (sx + 0.5) / S) / size, y = (py + (sy + 0.5) / S) / size;
          if (!inRoundedSquare(x, y)) continue;
          if (inRing(x, y) || inTail(x, y)) fg++;
          else bg++;
        }
      }
      const n = S * S, a = (bg + fg) / n, i = (py * size + px) * 4;
      for (let c = 0; c < 3; c++) rgba[i + c] = bg + fg ? Math.round((BG[c] * bg + FG[c] * fg) / (bg + fg)) : 0;
      rgba[i + 3] = Math.round(a * 255);
    }
  }
  return rgba;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}
function png(size) {
  const rgba = render(size);
  const raw = Buffer.alloc((size * 4 + 1) * size);
  for (let y = 0; y < size; y++) rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
function ico(sizes) {
  const images = sizes.map(png);
  const header = Buffer.alloc(6 + 16 * sizes.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(sizes.length, 4);
  let offset = header.length;
  sizes.forEach((s, i) => {
    const e = 6 + 16 * i;
    header[e] = s >= 256 ? 0 : s;
    header[e + 1] = s >= 256 ? 0 : s;
    header.writeUInt16LE(1, e + 4); // planes
    header.writeUInt16LE(32, e + 6); // bits per pixel
    header.writeUInt32LE(images[i].length, e + 8);
    header.writeUInt32LE(offset, e + 12);
    offset += images[i].length;
  });
  return Buffer.concat([header, ...images]);
}

const hex = (c) => "#" + c.map((v) => v.toString(16).padStart(2, "0")).join("");
const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">
  <rect width="100" height="100" rx="${corner * 100}" fill="${hex(BG)}"/>
  <circle cx="${ring.cx * 100}" cy="${ring.cy * 100}" r="${ring.r * 100}" fill="none" stroke="${hex(FG)}" stroke-width="${ring.w * 100}"/>
  <line x1="${tail.x1 * 100}" y1="${tail.y1 * 100}" x2="${tail.x2 * 100}" y2="${tail.y2 * 100}" stroke="${hex(FG)}" stroke-width="${tail.w * 100}" stroke-linecap="round"/>
</svg>
`;

writeFileSync(join(out, "icon.svg"), svg);
for (const s of [16, 32, 48, 64]) writeFileSync(join(out, `favicon-${s}x${s}.png`), png(s));
writeFileSync(join(out, "apple-touch-icon.png"), png(180));
writeFileSync(join(out, "icon-192x192.png"), png(192));
writeFileSync(join(out, "icon-512x512.png"), png(512));
writeFileSync(join(out, "favicon.ico"), ico([16, 32, 48]));
console.log(`icons written to ${out}`);
