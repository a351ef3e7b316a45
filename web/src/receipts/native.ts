// Recognition by the shell itself, where it offers one: the mobile shell and
// the desktop shell on a Mac. Everywhere else the page reads photos itself.

import { invoke, NO_BRIDGE } from "../platform/bridge";
import { isDesktopShell, isMobileShell, mobileShellPlugin } from "../platform/host";

/** True where the shell recognises photos: the mobile shell, or the desktop shell on a Mac. */
export function prefersNativeOcr(): boolean {
  if (isMobileShell()) return true;
  const agent = typeof navigator === "undefined" ? "" : navigator.userAgent;
  return isDesktopShell() && (agent.includes("Macintosh") || agent.includes("Mac OS X"));
}

interface MobileRecognizer {
  recognizeImage?(args: { image: string; barcode: boolean }): Promise<string>;
}

/**
 * Hands the canvas, as base64 JPEG at quality 0.94, to the shell's
 * recognition: text, or with `barcode` one product code per line. The
 * shell's sentence comes back unchanged on failure.
 */
export async function nativeRecognize(canvas: HTMLCanvasElement, barcode = false): Promise<string> {
  const url = canvas.toDataURL("image/jpeg", 0.94);
  const image = url.slice(url.indexOf(",") + 1);
  if (isDesktopShell()) return invoke<string>("recognize_image", { image, barcode });
  const plugin = mobileShellPlugin() as MobileRecognizer | undefined;
  if (isMobileShell() && typeof plugin?.recognizeImage === "function") {
    return String(await plugin.recognizeImage({ image, barcode }));
  }
  throw new Error(NO_BRIDGE);
}
