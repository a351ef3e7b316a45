import { afterEach, describe, expect, it, vi } from "vitest";
import { drawContrasted, flattenShadows, prepareImage } from "./photo";
import { fakeContext, greyAt, greyContext, installFakeCanvas, installFakeImage, photoFile } from "./fakeCanvas";

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const asContext = (c: unknown) => c as CanvasRenderingContext2D;

describe("prepareImage", () => {
  it("shrinks a large photo to fit 2800 by 3600 and flattens it at that size", async () => {
    const log = installFakeCanvas();
    const urls = installFakeImage({ width: 4000, height: 3000 });
    const photo = await prepareImage(photoFile());
    expect([photo.canvas.width, photo.canvas.height]).toEqual([2800, 2100]);
    expect(photo.preview).toMatch(/^data:image\/jpeg;base64,/);
    expect(log.canvases).toHaveLength(1);
    expect(urls).toEqual({ made: 1, revoked: 1 });
  });

  it("flattens a narrow photo at its own size, then enlarges it to 1300 wide", async () => {
    const log = installFakeCanvas();
    installFakeImage({ width: 1000, height: 2000, grey: 250 });
    const photo = await prepareImage(photoFile("image/PNG"));
    expect([photo.canvas.width, photo.canvas.height]).toEqual([1300, 2600]);
    const [work, large] = log.contexts;
    expect([work!.width, work!.height]).toEqual([1000, 2000]);
    // The flattened working canvas turned the even paper white before the enlargement.
    expect(greyAt(work!, 500, 1000)).toBe(255);
    expect(large!.draws.at(-1)).toMatchObject({ width: 1300, height: 2600 });
    expect([log.canvases[0]!.width, log.canvases[0]!.height]).toEqual([0, 0]);
  });

  it("gives the working canvas when no context can be had for the enlargement", async () => {
    installFakeCanvas({ refuse: (call) => call === 1 });
    installFakeImage({ width: 1000, height: 2000 });
    const photo = await prepareImage(photoFile());
    expect([photo.canvas.width, photo.canvas.height]).toEqual([1000, 2000]);
  });

  it.each([
    ["a photo over 25 MB", () => photoFile("image/jpeg", 26 * 1024 * 1024), { width: 10, height: 10 }, "Choose an image smaller than 25 MB."],
    ["a GIF", () => photoFile("image/gif"), { width: 10, height: 10 }, "Choose a receipt photo, such as a JPEG or PNG."],
    ["an undecodable file", () => photoFile(), null, "This device could not read that image. Try JPEG or PNG."],
    ["an empty photo", () => photoFile(), { width: 0, height: 10 }, "Empty photo."],
  ])("refuses %s", async (_what, file, size, message) => {
    installFakeCanvas();
    const urls = installFakeImage(size);
    await expect(prepareImage(file())).rejects.toThrow(message);
    expect(urls.made).toBe(urls.revoked);
  });

  it("refuses when no drawing context can be had", async () => {
    installFakeCanvas({ refuse: () => true });
    const urls = installFakeImage({ width: 100, height: 100 });
    await expect(prepareImage(photoFile())).rejects.toThrow("Can’t open photo. Try a smaller image.");
    expect(urls.revoked).toBe(1);
  });
});

describe("flattenShadows", () => {
  // Print: dark strokes two pixels wide every ten pixels, on every fifth row band.
  const ink = (x: number, y: number) => x % 10 < 2 && y % 10 < 6;

  it("keeps evenly lit black print black on white", () => {
    const c = greyContext(240, 240, (x, y) => (ink(x, y) ? 20 : 235));
    flattenShadows(asContext(c), 240, 240);
    expect(greyAt(c, 5, 5)).toBe(255);
    expect(greyAt(c, 120, 3)).toBe(0);
  });

  it("removes a shadow over half the page while the print in it stays dark", () => {
    const c = greyContext(480, 480, (x, y) => {
      const paper = x < 240 ? 235 : 120;
      return ink(x, y) ? 10 : paper;
    });
    flattenShadows(asContext(c), 480, 480);
    for (const x of [45, 425]) expect(greyAt(c, x, 45)).toBe(255); // paper, lit and shaded
    expect(greyAt(c, 30, 3)).toBe(0); // print in the light
    expect(greyAt(c, 430, 3)).toBe(92); // print in the shadow: 255 - (120 - 10 - 5) × 1.55
  });

  it("leaves a receipt on a dark table alone when the paper levels average below 92", () => {
    const c = greyContext(240, 240, (x) => (x < 60 ? 230 : 30));
    const before = c.pixels.slice();
    flattenShadows(asContext(c), 240, 240);
    expect(c.pixels.every((value, i) => value === before[i])).toBe(true);
  });

  it("rounds the new grey to the nearest integer, halves to even", () => {
    // Paper 200 everywhere; 255 - 10 × 1.55 = 239.5 gives 240, 255 - 30 × 1.55 = 208.5 gives 208.
    const c = greyContext(96, 96, (x, y) => (y === 40 && x === 40 ? 185 : y === 40 && x === 50 ? 165 : 200));
    flattenShadows(asContext(c), 96, 96);
    expect([greyAt(c, 40, 40), greyAt(c, 50, 40), greyAt(c, 60, 40)]).toEqual([240, 208, 255]);
  });
});

describe("drawContrasted", () => {
  it("computes grayscale(1) contrast(1.5) per pixel where the context has no filter", () => {
    const c = fakeContext({ width: 2, height: 1 } as HTMLCanvasElement, false);
    drawContrasted(asContext(c), { grey: 200 } as unknown as CanvasImageSource, 2, 1);
    expect(greyAt(c, 0, 0)).toBe(236); // (200 - 127.5) × 1.5 + 127.5 = 236.25
    const filtered = fakeContext({ width: 2, height: 1 } as HTMLCanvasElement, true);
    drawContrasted(asContext(filtered), { grey: 200 } as unknown as CanvasImageSource, 2, 1);
    expect(filtered.draws[0]!.filter).toBe("grayscale(1) contrast(1.5)");
    expect(greyAt(filtered, 0, 0)).toBe(200); // the context's own filter does the work
  });
});
