// Test support: a 2D drawing context over a plain pixel buffer, installed on
// every canvas the code under test makes, and an image decoder of chosen
// sizes. Drawing an image fills it with the image's grey level; filling
// paints the fill colour (only "#fff" is used).
import { vi } from "vitest";

export interface FakeContext {
  canvas: HTMLCanvasElement;
  pixels: Uint8ClampedArray;
  width: number;
  height: number;
  fillStyle: string;
  filter?: string;
  imageSmoothingEnabled: boolean;
  imageSmoothingQuality: string;
  draws: Array<{ width: number; height: number; filter?: string }>;
  fillRect(x: number, y: number, w: number, h: number): void;
  drawImage(source: unknown, x: number, y: number, w?: number, h?: number): void;
  getImageData(x: number, y: number, w: number, h: number): { data: Uint8ClampedArray; width: number; height: number };
  putImageData(image: { data: Uint8ClampedArray; width: number; height: number }, x: number, y: number): void;
}

export function fakeContext(canvas: HTMLCanvasElement, withFilter = true): FakeContext {
  const width = canvas.width;
  const height = canvas.height;
  const context: FakeContext = {
    canvas,
    width,
    height,
    pixels: new Uint8ClampedArray(width * height * 4),
    fillStyle: "#000",
    imageSmoothingEnabled: true,
    imageSmoothingQuality: "low",
    draws: [],
    fillRect(x, y, w, h) {
      const value = this.fillStyle === "#fff" ? 255 : 0;
      for (let row = y; row < y + h; row += 1) this.pixels.fill(value, (row * width + x) * 4, (row * width + x + w) * 4);
    },
    drawImage(source, _x, _y, w, h) {
      this.draws.push({ width: w ?? width, height: h ?? height, filter: this.filter });
      const grey = (source as { grey?: number }).grey;
      if (grey !== undefined) {
        for (let i = 0; i < this.pixels.length; i += 4) this.pixels.set([grey, grey, grey, 255], i);
      }
    },
    getImageData(x, y, w, h) {
      const data = new Uint8ClampedArray(w * h * 4);
      for (let row = 0; row < h; row += 1) {
        const from = ((y + row) * width + x) * 4;
        data.set(this.pixels.subarray(from, from + w * 4), row * w * 4);
      }
      return { data, width: w, height: h };
    },
    putImageData(image, x, y) {
      for (let row = 0; row < image.height; row += 1) {
        this.pixels.set(image.data.subarray(row * image.width * 4, (row + 1) * image.width * 4), ((y + row) * width + x) * 4);
      }
    },
  };
  if (withFilter) context.filter = "none";
  return context;
}

/** A context over given grey levels (one per pixel, row by row). */
export function greyContext(width: number, height: number, grey: (x: number, y: number) => number): FakeContext {
  const context = fakeContext({ width, height } as HTMLCanvasElement);
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      const v = grey(x, y);
      context.pixels.set([v, v, v, 255], (y * width + x) * 4);
    }
  }
  return context;
}

export function greyAt(context: FakeContext, x: number, y: number): number {
  return context.pixels[(y * context.width + x) * 4]!;
}

export interface CanvasLog {
  /** Every context handed out, in order, with its canvas's size when asked. */
  contexts: FakeContext[];
  /** Every canvas made, with the size it had when released (0 by 0) or last seen. */
  canvases: HTMLCanvasElement[];
}

/**
 * Installs the fake context on every canvas; `refuse(n)` makes the n-th
 * getContext call (from 0) give null. `withFilter` false models a context
 * without a `filter` property.
 */
export function installFakeCanvas(options: { refuse?: (call: number) => boolean; withFilter?: boolean } = {}): CanvasLog {
  const log: CanvasLog = { contexts: [], canvases: [] };
  let calls = 0;
  const create = document.createElement.bind(document);
  vi.spyOn(document, "createElement").mockImplementation(((tag: string, opts?: ElementCreationOptions) => {
    const element = create(tag, opts);
    if (tag === "canvas") {
      const canvas = element as HTMLCanvasElement;
      log.canvases.push(canvas);
      let ctx: FakeContext | undefined;
      canvas.getContext = (() => {
        if (options.refuse?.(calls++)) return null;
        ctx ??= fakeContext(canvas, options.withFilter ?? true);
        log.contexts.push(ctx);
        return ctx;
      }) as never;
      canvas.toDataURL = (type?: string) => `data:${type ?? "image/png"};base64,UFJFVklFVw==`;
    }
    return element;
  }) as typeof document.createElement);
  return log;
}

/**
 * Replaces Image with a decoder that "decodes" to the given size (or fails
 * when `size` is null), and counts object URLs made and revoked.
 */
export function installFakeImage(size: { width: number; height: number; grey?: number } | null) {
  const urls = { made: 0, revoked: 0 };
  vi.spyOn(URL, "createObjectURL").mockImplementation(() => {
    urls.made += 1;
    return `blob:photo-${urls.made}`;
  });
  vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {
    urls.revoked += 1;
  });
  class FakeImage {
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    decoding = "";
    naturalWidth = size?.width ?? 0;
    naturalHeight = size?.height ?? 0;
    grey = size?.grey ?? 250;
    set src(_value: string) {
      queueMicrotask(() => (size ? this.onload?.() : this.onerror?.()));
    }
  }
  vi.stubGlobal("Image", FakeImage);
  return urls;
}

export function photoFile(type = "image/jpeg", bytes = 1000): File {
  const file = new File(["x"], "receipt.jpg", { type });
  if (bytes !== 1) Object.defineProperty(file, "size", { value: bytes });
  return file;
}
