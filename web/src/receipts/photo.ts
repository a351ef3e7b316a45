// Preparing a receipt photo for recognition: the checks on the chosen file,
// the scale that reads well, and the flattening of shadows and uneven light
// so that paper reads as white and print as dark grey.

import { prefersNativeOcr } from "./native";

export const photoTooLargeMessage = "Choose an image smaller than 25 MB.";
export const photoTypeMessage = "Choose a receipt photo, such as a JPEG or PNG.";
export const photoDecodeMessage = "This device could not read that image. Try JPEG or PNG.";
export const emptyPhotoMessage = "Empty photo.";
export const photoContextMessage = "Can’t open photo. Try a smaller image.";

export const maxPhotoBytes = 25 * 1024 * 1024;
const photoTypes = /^image\/(jpeg|jpg|png|webp|heic|heif|avif)$/i;

/** The scaled, cleaned photo and a JPEG preview of it before cleaning. */
export interface PreparedPhoto {
  canvas: HTMLCanvasElement;
  preview: string;
}

export function newCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/** Gives a canvas's pixels back at once instead of at the next collection. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

function decodeImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.decoding = "async";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(photoDecodeMessage));
    image.src = url;
  });
}

/** The size a photo is read at: within 2800 by 3600, and at least 1300 wide where that fits. */
export function targetSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(2800 / width, 3600 / height, Math.max(1, 1300 / width));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

function paint(context: CanvasRenderingContext2D, image: CanvasImageSource, width: number, height: number): void {
  context.fillStyle = "#fff";
  context.fillRect(0, 0, width, height);
  context.drawImage(image, 0, 0, width, height);
}

/**
 * Checks the chosen file and gives it scaled and cleaned on a canvas, with a
 * preview. When the page recognises by itself, shadows are flattened at no
 * more than the photo's own size and the result enlarged afterwards.
 */
export async function prepareImage(file: File): Promise<PreparedPhoto> {
  if (file.size > maxPhotoBytes) throw new Error(photoTooLargeMessage);
  if (!photoTypes.test(file.type)) throw new Error(photoTypeMessage);
  const url = URL.createObjectURL(file);
  try {
    let image: HTMLImageElement;
    try {
      image = await decodeImage(url);
    } catch {
      throw new Error(photoDecodeMessage);
    }
    const width = image.naturalWidth;
    const height = image.naturalHeight;
    if (!width || !height) throw new Error(emptyPhotoMessage);

    const target = targetSize(width, height);
    const inPage = !prefersNativeOcr();
    const workWidth = inPage ? Math.min(target.width, width) : target.width;
    const workHeight = inPage ? Math.min(target.height, height) : target.height;
    const canvas = newCanvas(workWidth, workHeight);
    const context = canvas.getContext("2d", inPage ? { willReadFrequently: true } : undefined);
    if (!context) {
      releaseCanvas(canvas);
      throw new Error(photoContextMessage);
    }
    paint(context, image, workWidth, workHeight);
    const preview = canvas.toDataURL("image/jpeg", 0.82);
    if (!inPage) return { canvas, preview };

    try {
      flattenShadows(context, workWidth, workHeight);
    } catch {
      paint(context, image, workWidth, workHeight);
    }
    if (workWidth >= target.width) return { canvas, preview };
    const large = newCanvas(target.width, target.height);
    const largeContext = large.getContext("2d");
    if (!largeContext) {
      releaseCanvas(large);
      return { canvas, preview };
    }
    largeContext.imageSmoothingQuality = "high";
    largeContext.drawImage(canvas, 0, 0, target.width, target.height);
    releaseCanvas(canvas);
    return { canvas: large, preview };
  } finally {
    URL.revokeObjectURL(url);
  }
}

const bandRows = 128;

/**
 * Evens out the light on a photo of paper, in place: each tile's paper level
 * is the brightness that 18 % of its samples exceed; pixels darker than the
 * level interpolated between tile centres by more than 5 get darker in
 * proportion, everything else turns white. A photo whose paper levels
 * average below 92 (a receipt on a dark table) is left as drawn.
 */
export function flattenShadows(context: CanvasRenderingContext2D, width: number, height: number): void {
  const tile = Math.min(128, Math.max(24, Math.round(Math.min(width, height) / 12)));
  const columns = Math.ceil(width / tile);
  const rows = Math.ceil(height / tile);
  const columnStart = (c: number) => Math.floor((c * width) / columns);
  const rowStart = (r: number) => Math.floor((r * height) / rows);

  // Paper levels, one tile row (one band of pixels) at a time.
  const levels = new Float32Array(rows * columns);
  const histogram = new Uint32Array(256);
  let levelSum = 0;
  for (let r = 0; r < rows; r += 1) {
    const top = rowStart(r);
    const bandHeight = rowStart(r + 1) - top;
    const pixels = context.getImageData(0, top, width, bandHeight).data;
    for (let c = 0; c < columns; c += 1) {
      histogram.fill(0);
      let samples = 0;
      const left = columnStart(c);
      const right = columnStart(c + 1);
      for (let y = 0; y < bandHeight; y += 2) {
        for (let x = left; x < right; x += 2) {
          const i = (y * width + x) * 4;
          histogram[(77 * pixels[i]! + 150 * pixels[i + 1]! + 29 * pixels[i + 2]!) >> 8]! += 1;
          samples += 1;
        }
      }
      let level = 255;
      let allowance = 0.18 * samples;
      while (level > 0 && allowance > histogram[level]!) {
        allowance -= histogram[level]!;
        level -= 1;
      }
      levels[r * columns + c] = level;
      levelSum += level;
    }
  }
  if (levelSum < 92 * rows * columns) return;

  // Horizontal interpolation is the same for every row.
  const x0 = new Int32Array(width);
  const x1 = new Int32Array(width);
  const xf = new Float32Array(width);
  for (let x = 0; x < width; x += 1) {
    const g = Math.max(0, ((x + 0.5) * columns) / width - 0.5);
    const c0 = Math.floor(g);
    x0[x] = c0;
    x1[x] = Math.min(c0 + 1, columns - 1);
    xf[x] = g - c0;
  }
  const columnLevels = new Float32Array(columns);
  for (let top = 0; top < height; top += bandRows) {
    const bandHeight = Math.min(bandRows, height - top);
    const image = context.getImageData(0, top, width, bandHeight);
    // ImageData holds a clamped array: storing a value clamps it to 0..255
    // and rounds it to the nearest integer, halves to even.
    const pixels = image.data;
    for (let y = 0; y < bandHeight; y += 1) {
      const f = Math.max(0, ((top + y + 0.5) * rows) / height - 0.5);
      const r0 = Math.floor(f);
      const r1 = Math.min(r0 + 1, rows - 1);
      const fy = f - r0;
      for (let c = 0; c < columns; c += 1) {
        const a = levels[r0 * columns + c]!;
        columnLevels[c] = a + (levels[r1 * columns + c]! - a) * fy;
      }
      let i = y * width * 4;
      for (let x = 0; x < width; x += 1, i += 4) {
        const a = columnLevels[x0[x]!]!;
        const paper = a + (columnLevels[x1[x]!]! - a) * xf[x]!;
        const brightness = (77 * pixels[i]! + 150 * pixels[i + 1]! + 29 * pixels[i + 2]!) >> 8;
        const grey = 255 - Math.max(0, paper - brightness - 5) * 1.55;
        pixels[i] = grey;
        pixels[i + 1] = grey;
        pixels[i + 2] = grey;
      }
    }
    context.putImageData(image, 0, top);
  }
}

/**
 * Draws `source` onto `context` at the given size through "grayscale(1)
 * contrast(1.5)": through the context's own filter where it has one, else
 * pixel by pixel with the same formulas.
 */
export function drawContrasted(
  context: CanvasRenderingContext2D,
  source: CanvasImageSource,
  width: number,
  height: number,
): void {
  if (typeof (context as { filter?: unknown }).filter === "string") {
    context.filter = "grayscale(1) contrast(1.5)";
    context.drawImage(source, 0, 0, width, height);
    context.filter = "none";
    return;
  }
  context.drawImage(source, 0, 0, width, height);
  for (let top = 0; top < height; top += bandRows) {
    const bandHeight = Math.min(bandRows, height - top);
    const image = context.getImageData(0, top, width, bandHeight);
    const pixels = image.data;
    for (let i = 0; i < pixels.length; i += 4) {
      const grey = 0.2126 * pixels[i]! + 0.7152 * pixels[i + 1]! + 0.0722 * pixels[i + 2]!;
      const value = (grey - 127.5) * 1.5 + 127.5;
      pixels[i] = value;
      pixels[i + 1] = value;
      pixels[i + 2] = value;
    }
    context.putImageData(image, 0, top);
  }
}
