// The product database's origin, read from the one build setting
// (config/product-origin.txt) that the native build reads too, so the page's
// lookups and the window's content security policy name the same address.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

export const productOriginFile = fileURLToPath(new URL("../../config/product-origin.txt", import.meta.url));

export function readProductOrigin(): string {
  const origin = readFileSync(productOriginFile, "utf8").trim();
  const url = new URL(origin);
  if (url.protocol !== "https:" || url.origin !== origin) {
    throw new Error(`${productOriginFile} must hold one https origin, not "${origin}"`);
  }
  return origin;
}

/** The page's compile-time constant for Vite's and Vitest's `define`. */
export const productOriginDefine = { __QM_PRODUCT_ORIGIN__: JSON.stringify(readProductOrigin()) };
