// Product barcodes on receipt items: reading one from a photo, and naming the
// product through the public product database. Only the digits leave the
// device, and only when the user asks for a lookup.

import { cutText, validBarcode } from "@core";
import { appVersion, makerSiteOrigin } from "../platform/host";
import { nativeRecognize, prefersNativeOcr } from "./native";
import { prepareImage, releaseCanvas } from "./photo";

/** The product database's origin: the build setting the content security policy allows too. */
export const productOrigin: string = __QM_PRODUCT_ORIGIN__;
/** The one path under that origin that the page asks. */
export const productPath = "/api/v2/product/";

export const oneBarcodeMessage = "Capture one clear product barcode or enter the digits.";
export const checkBarcodeMessage = "Check the product barcode.";
export const lookupCanceledMessage = "Lookup canceled.";
export const lookupWaitMessage = "Wait a moment before the next lookup.";
export const unreachableMessage = "Couldn’t reach Open Food Facts. You can still enter the name.";
export const busyMessage = "Open Food Facts is busy. Try again later.";
export const unavailableMessage = "Lookup unavailable. Enter the name or try again later.";

/** The least time between the starts of two lookups, from any panel. */
export const lookupSpacingMs = 1_000;
const maxProductText = 160;

/** What the database says about a product. */
export interface ProductInfo {
  name: string;
  brand: string;
}

interface DetectedBarcode {
  rawValue: string;
}
interface BarcodeDetectorClass {
  new (): { detect(source: CanvasImageSource): Promise<DetectedBarcode[]> };
}

function barcodeDetector(): BarcodeDetectorClass | undefined {
  const detector = (globalThis as { BarcodeDetector?: unknown }).BarcodeDetector;
  return typeof detector === "function" ? (detector as BarcodeDetectorClass) : undefined;
}

/** True where a photo can be read for a barcode: the shell's recognition or the platform's detector. */
export function canScanBarcode(): boolean {
  return prefersNativeOcr() || barcodeDetector() !== undefined;
}

/** The one product barcode in a photo; none or several different ones fail. */
export async function detectBarcode(file: File): Promise<string> {
  const { canvas } = await prepareImage(file);
  try {
    let candidates: string[] = [];
    const Detector = barcodeDetector();
    if (prefersNativeOcr()) candidates = (await nativeRecognize(canvas, true)).split(/\r?\n/);
    else if (Detector) candidates = (await new Detector().detect(canvas)).map((found) => found.rawValue);
    const codes = new Set(candidates.map((candidate) => validBarcode(candidate)).filter((code) => code !== ""));
    if (codes.size !== 1) throw new Error(oneBarcodeMessage);
    return [...codes][0]!;
  } finally {
    releaseCanvas(canvas);
  }
}

const padded = (code: string) => code.padStart(14, "0");
const controls = /[\u0000-\u001f\u202a-\u202e\u2066-\u2069]/g;

function cleanField(value: unknown): string {
  if (typeof value !== "string") return "";
  return cutText(value.replace(controls, " ").trim(), maxProductText);
}

let lastLookup = Number.NEGATIVE_INFINITY;

/**
 * Names the product of a barcode, or gives null when the database has no
 * usable entry for exactly that code. Lookups from anywhere in the page are
 * at least one second apart; a refused or failed request counts as one.
 */
export async function lookupProduct(code: string, signal: AbortSignal): Promise<ProductInfo | null> {
  const barcode = validBarcode(code);
  if (!barcode) throw new Error(checkBarcodeMessage);
  if (signal.aborted) throw new Error(lookupCanceledMessage);
  const now = Date.now();
  if (now - lastLookup < lookupSpacingMs) throw new Error(lookupWaitMessage);
  lastLookup = now;

  let response: Response;
  try {
    response = await fetch(`${productOrigin}${productPath}${barcode}.json?fields=code,product_name,product_name_en,brands`, {
      method: "GET",
      credentials: "omit",
      cache: "no-store",
      referrerPolicy: "no-referrer",
      redirect: "error",
      headers: { "X-User-Agent": `Quillmoor/${appVersion} (${makerSiteOrigin})` },
      signal,
    });
  } catch {
    throw new Error(unreachableMessage);
  }
  if (response.status === 404) return null;
  if (response.status === 429) throw new Error(busyMessage);
  if (response.status < 200 || response.status > 299) throw new Error(unavailableMessage);

  const body = (await response.json()) as {
    status?: unknown;
    code?: unknown;
    product?: { code?: unknown; product_name?: unknown; product_name_en?: unknown; brands?: unknown } | null;
  } | null;
  if (!body || body.status !== 1 || !body.product || typeof body.product !== "object") return null;
  const replyCode = typeof body.product.code === "string" && body.product.code !== "" ? body.product.code : body.code;
  const found = validBarcode(typeof replyCode === "string" ? replyCode : "");
  if (!found || padded(found) !== padded(barcode)) return null;
  const name = cleanField(body.product.product_name_en) || cleanField(body.product.product_name);
  if (!name) return null;
  return { name, brand: cleanField(body.product.brands) };
}
