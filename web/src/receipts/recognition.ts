// Reading a prepared receipt photo on the device: one engine worker per scan,
// running the bundled WebAssembly engine with its English LSTM data from the
// page's own "ocr/" folder, and a second, contrast-raised reading kept only
// when it mends exactly one price.

import { emptyBudget, parseReceipt, receiptTotals, type ReceiptDraft } from "@core";
import type { Worker as EngineWorker } from "tesseract.js";
import { nativeRecognize, prefersNativeOcr } from "./native";
import { drawContrasted, newCanvas, releaseCanvas } from "./photo";

export const cancelledMessage = "Cancelled";
export const scanCancelledMessage = "Scan cancelled.";
export const scanTimeoutMessage = "This scan timed out. Crop the photo or paste the text.";
export const scanTimeLimitMs = 90_000;

/** Tesseract's engine mode "LSTM only" and its page segmentation modes. */
const lstmOnly = 1;
const singleColumn = "4";
const singleBlock = "6";

/** The engine folder, resolved against the page's own address. */
export function engineFolder(): string {
  return new URL("./ocr/", document.baseURI).href;
}

/** The options of the scan's one worker: every file from the engine folder, nothing cached. */
export function engineOptions(folder: string, onProgress: (percent: number) => void) {
  return {
    workerPath: `${folder}worker.min.js`,
    // A folder, not a file: the worker picks the core build that this web
    // view's WebAssembly supports (relaxed SIMD, SIMD or plain).
    corePath: folder,
    langPath: folder,
    workerBlobURL: false,
    gzip: false,
    cacheMethod: "none",
    logger: (message: { status: string; progress: number }) => {
      if (message.status === "recognizing text") onProgress(Math.round(message.progress * 100));
    },
    // The failing call carries the error; the worker's own reports are dropped.
    errorHandler: () => {},
  };
}

/** How a canvas is read: a large upright photo from a smaller copy as one column, else as one block. */
export function readingPlan(width: number, height: number): { width: number; height: number; mode: string } {
  if (width >= 1600 && height > width) {
    const factor = Math.min(1350 / width, 2400 / height);
    return { width: Math.round(width * factor), height: Math.round(height * factor), mode: singleColumn };
  }
  return { width, height, mode: singleBlock };
}

/** The size of the second reading's copy: at most 1.4 times, 2100 by 3000 and four million pixels. */
export function recheckSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1.4, 2100 / width, 3000 / height, Math.sqrt(4_000_000 / (width * height)));
  return { width: Math.max(1, Math.floor(width * scale)), height: Math.max(1, Math.floor(height * scale)) };
}

function sameCard(a: ReceiptDraft, b: ReceiptDraft): boolean {
  if (!a.prepaid || !b.prepaid) return !a.prepaid && !b.prepaid;
  return a.prepaid.label === b.prepaid.label && a.prepaid.amount === b.prepaid.amount && a.prepaid.remaining === b.prepaid.remaining;
}

/**
 * The text to use after a first reading: the second reading only when the
 * first does not add up and the second changes exactly one price, adds up,
 * and agrees on everything else. Any failure keeps the first text.
 */
export async function recheckPrices(first: string, secondReading: () => Promise<string>): Promise<string> {
  try {
    const budget = emptyBudget();
    const a = parseReceipt(first, budget);
    if (!a.total || a.lines.length === 0 || receiptTotals(a).difference === 0) return first;
    const second = await secondReading();
    const b = parseReceipt(second, budget);
    if (
      a.total !== b.total ||
      a.tax !== b.tax ||
      a.discount !== b.discount ||
      a.merchant !== b.merchant ||
      a.date !== b.date ||
      !sameCard(a, b) ||
      a.lines.length !== b.lines.length ||
      receiptTotals(b).difference !== 0
    ) {
      return first;
    }
    let changed = 0;
    for (let i = 0; i < a.lines.length; i += 1) {
      const x = a.lines[i]!;
      const y = b.lines[i]!;
      if ((x.itemCode ?? "") !== (y.itemCode ?? "") || (x.discount ?? "") !== (y.discount ?? "")) return first;
      if (x.description.toLowerCase() !== y.description.toLowerCase()) return first;
      if (x.amount !== y.amount) changed += 1;
    }
    return changed === 1 ? second : first;
  } catch {
    return first;
  }
}

type Engine = typeof import("tesseract.js");
let engine: Promise<Engine> | undefined;

function loadEngine(): Promise<Engine> {
  // The library is CommonJS: its functions may sit on the namespace or on its default.
  engine ??= import("tesseract.js").then((module) =>
    typeof module.createWorker === "function" ? module : (module as unknown as { default: Engine }).default,
  );
  // A failed load is tried again by the next scan.
  engine.catch(() => {
    engine = undefined;
  });
  return engine;
}

/**
 * Reads the text of a prepared canvas. Progress goes to `onProgress` in whole
 * percentages; `onRecheck` is called once, just before a second reading.
 * Fails with "Cancelled" when cancelled before the worker runs, "Scan
 * cancelled." when cancelled during the scan, the time-out sentence after 90
 * seconds, or the engine's own error.
 */
export async function recognizeText(
  canvas: HTMLCanvasElement,
  onProgress: (percent: number) => void,
  signal: AbortSignal,
  onRecheck: () => void = () => {},
): Promise<string> {
  if (signal.aborted) throw new Error(cancelledMessage);
  if (prefersNativeOcr()) return nativeRecognize(canvas);
  const { createWorker } = await loadEngine();
  if (signal.aborted) throw new Error(cancelledMessage);

  let worker: EngineWorker | undefined;
  let ended = false;
  const stopWorker = () => {
    const running = worker;
    worker = undefined;
    running?.terminate().catch(() => {});
  };
  let timer: ReturnType<typeof setTimeout> | undefined;
  let onAbort: () => void = () => {};
  const stopped = new Promise<never>((_, reject) => {
    onAbort = () => {
      stopWorker();
      reject(new Error(scanCancelledMessage));
    };
    timer = setTimeout(() => {
      stopWorker();
      reject(new Error(scanTimeoutMessage));
    }, scanTimeLimitMs);
  });
  signal.addEventListener("abort", onAbort, { once: true });

  const read = async (): Promise<string> => {
    const started = await createWorker("eng", lstmOnly, engineOptions(engineFolder(), onProgress));
    if (ended || signal.aborted) {
      started.terminate().catch(() => {});
      throw new Error(cancelledMessage);
    }
    worker = started;
    const plan = readingPlan(canvas.width, canvas.height);
    await started.setParameters({ tessedit_pageseg_mode: plan.mode, preserve_interword_spaces: "1" } as never);

    const readCopy = async (width: number, height: number, draw: (context: CanvasRenderingContext2D) => void) => {
      const copy = newCanvas(width, height);
      try {
        const context = copy.getContext("2d");
        if (!context) return undefined;
        draw(context);
        return (await started.recognize(copy)).data.text;
      } finally {
        releaseCanvas(copy);
      }
    };

    let first: string;
    if (plan.width === canvas.width && plan.height === canvas.height) {
      first = (await started.recognize(canvas)).data.text;
    } else {
      const text = await readCopy(plan.width, plan.height, (context) => {
        context.imageSmoothingEnabled = true;
        context.imageSmoothingQuality = "high";
        context.drawImage(canvas, 0, 0, plan.width, plan.height);
      });
      first = text ?? (await started.recognize(canvas)).data.text;
    }
    if (signal.aborted) return first;

    return recheckPrices(first, async () => {
      if (worker !== started || signal.aborted || ended) return first;
      onRecheck();
      const size = recheckSize(canvas.width, canvas.height);
      const text = await readCopy(size.width, size.height, (context) =>
        drawContrasted(context, canvas, size.width, size.height),
      );
      return text ?? first;
    });
  };

  try {
    const work = read();
    // A reading that loses the race is discarded, its failure too.
    work.catch(() => {});
    return await Promise.race([work, stopped]);
  } finally {
    ended = true;
    clearTimeout(timer);
    signal.removeEventListener("abort", onAbort);
    stopWorker();
  }
}
