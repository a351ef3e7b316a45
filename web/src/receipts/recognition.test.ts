import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { recheckPrices, recognizeText } from "./recognition";
import { installFakeCanvas } from "./fakeCanvas";

// The engine's page-side module, scripted per test: each worker answers
// `recognize` from `readings` in turn (or waits when `hold` is set).
const engine = vi.hoisted(() => ({
  created: [] as Array<{ options: Record<string, unknown>; terminated: number; params: unknown[]; images: Array<[number, number]> }>,
  readings: [] as string[],
  hold: false,
  startDelay: 0,
}));

vi.mock("tesseract.js", () => ({
  createWorker: async (lang: string, oem: number, options: Record<string, unknown>) => {
    const record = { options: { lang, oem, ...options }, terminated: 0, params: [] as unknown[], images: [] as Array<[number, number]> };
    engine.created.push(record);
    if (engine.startDelay) await new Promise((r) => setTimeout(r, engine.startDelay));
    return {
      setParameters: async (p: unknown) => void record.params.push(p),
      recognize: async (image: HTMLCanvasElement) => {
        record.images.push([image.width, image.height]);
        (options.logger as (m: unknown) => void)({ status: "recognizing text", progress: 0.426 });
        if (engine.hold) await new Promise(() => {});
        return { data: { text: engine.readings.shift() ?? "" } };
      },
      terminate: async () => void (record.terminated += 1),
    };
  },
}));

const canvas = (width: number, height: number) => {
  const c = document.createElement("canvas");
  c.width = width;
  c.height = height;
  return c;
};

const addsUp = "Corner Shop\n2025-03-04\nBread 2.50\nMilk 1.20\nTotal 3.70";
const oneOff = "Corner Shop\n2025-03-04\nBread 2.50\nMilk 1.28\nTotal 3.70";

beforeEach(() => {
  engine.created.length = 0;
  engine.readings = [];
  engine.hold = false;
  engine.startDelay = 0;
  installFakeCanvas();
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("recognizeText", () => {
  it("starts one LSTM worker on the page's own engine files, reports whole percentages and ends it", async () => {
    engine.readings = [addsUp];
    const progress: number[] = [];
    const text = await recognizeText(canvas(1300, 2600), (p) => progress.push(p), new AbortController().signal);
    expect(text).toBe(addsUp);
    const [worker] = engine.created;
    const folder = new URL("./ocr/", document.baseURI).href;
    expect(worker!.options).toMatchObject({
      lang: "eng",
      oem: 1,
      workerPath: `${folder}worker.min.js`,
      corePath: folder,
      langPath: folder,
      workerBlobURL: false,
      gzip: false,
      cacheMethod: "none",
    });
    expect(progress).toEqual([43]);
    expect(worker!.terminated).toBe(1);
  });

  it.each([
    ["a large upright photo from a smaller copy, as one column", 2800, 3600, [1350, 1736], "4"],
    ["a 1300 by 2600 canvas unscaled, as one block", 1300, 2600, [1300, 2600], "6"],
    ["a wide photo unscaled, as one block", 2800, 2100, [2800, 2100], "6"],
  ])("reads %s", async (_what, width, height, size, mode) => {
    engine.readings = [addsUp];
    await recognizeText(canvas(width, height), () => {}, new AbortController().signal);
    const [worker] = engine.created;
    expect(worker!.images).toEqual([size]);
    expect(worker!.params).toEqual([{ tessedit_pageseg_mode: mode, preserve_interword_spaces: "1" }]);
  });

  it("makes a second, contrast-raised reading when the first does not add up", async () => {
    engine.readings = [oneOff, addsUp];
    const recheck = vi.fn();
    const text = await recognizeText(canvas(1300, 2600), () => {}, new AbortController().signal, recheck);
    expect(text).toBe(addsUp);
    expect(recheck).toHaveBeenCalledTimes(1);
    // 1.4 × 1300 is over 2100 wide; √(4,000,000 / 3,380,000) caps it first.
    expect(engine.created[0]!.images[1]).toEqual([1414, 2828]);
  });

  it("fails with Cancelled when cancelled before it starts, and starts no worker", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(recognizeText(canvas(10, 10), () => {}, controller.signal)).rejects.toThrow(/^Cancelled$/);
    expect(engine.created).toHaveLength(0);
  });

  it("ends with Scan cancelled. when cancelled while recognising, and terminates the worker", async () => {
    engine.hold = true;
    const controller = new AbortController();
    const scan = recognizeText(canvas(10, 10), () => controller.abort(), controller.signal);
    await expect(scan).rejects.toThrow("Scan cancelled.");
    expect(engine.created[0]!.terminated).toBeGreaterThanOrEqual(1);
  });

  it("terminates a worker that finishes starting after the scan was cancelled", async () => {
    vi.useFakeTimers();
    engine.startDelay = 1000;
    const controller = new AbortController();
    const scan = recognizeText(canvas(10, 10), () => {}, controller.signal);
    const failed = expect(scan).rejects.toThrow("Scan cancelled.");
    await vi.advanceTimersByTimeAsync(10);
    controller.abort();
    await failed;
    await vi.advanceTimersByTimeAsync(1000);
    expect(engine.created[0]!.terminated).toBe(1);
  });

  it("times out after 90 seconds and terminates the worker", async () => {
    vi.useFakeTimers();
    engine.hold = true;
    const scan = recognizeText(canvas(10, 10), () => {}, new AbortController().signal);
    const failed = expect(scan).rejects.toThrow("This scan timed out. Crop the photo or paste the text.");
    await vi.advanceTimersByTimeAsync(89_999);
    expect(engine.created[0]!.terminated).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    expect(engine.created[0]!.terminated).toBe(1);
  });
});

describe("recheckPrices", () => {
  const second = (text: string) => vi.fn(async () => text);

  it.each([
    ["a first reading that adds up", addsUp, oneOff, addsUp, false],
    ["a first reading without a total", "Corner Shop\nBread 2.50\nMilk 1.28", addsUp, "Corner Shop\nBread 2.50\nMilk 1.28", false],
    ["a second reading that mends one price", oneOff, addsUp, addsUp, true],
    ["a second reading that changes two prices", "Corner Shop\nBread 2.40\nMilk 1.28\nTotal 3.70", addsUp, "Corner Shop\nBread 2.40\nMilk 1.28\nTotal 3.70", true],
    ["a second reading that changes the merchant", oneOff, addsUp.replace("Corner Shop", "Comer Shop"), oneOff, true],
    ["a second reading that does not add up either", oneOff, oneOff.replace("1.28", "1.29"), oneOff, true],
  ])("keeps the right text for %s", async (_what, first, again, expected, asked) => {
    const reading = second(again);
    expect(await recheckPrices(first, reading)).toBe(expected);
    expect(reading).toHaveBeenCalledTimes(asked ? 1 : 0);
  });

  it("keeps the first text when the second reading fails", async () => {
    expect(await recheckPrices(oneOff, async () => Promise.reject(new Error("engine")))).toBe(oneOff);
  });
});
