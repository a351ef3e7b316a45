// Which host the page runs in, the constants that several pages share, and
// the opening of outside web pages.
import { hasBridge } from "./bridge";

/** The interface's version, shown on the Settings page and sent with product lookups. */
export const appVersion = "1.0.4";
/** Origin of the product's own web service. */
export const serviceOrigin = "https://app.quillmoor.com";
/** Origin of the maker's web site. */
export const makerSiteOrigin = "https://www.vantreel.com";
/** Support page on the maker's web site. */
export const supportPage = `${makerSiteOrigin}/support`;
/** The Node.js download page. */
export const nodeDownloadPage = "https://nodejs.org/en/download";

/** URL scheme under which the mobile shell serves the page. */
export const mobileScheme = "quillmoor-mobile:";
/** Fixed local HTTPS origin of the mobile build on Android. */
export const androidOrigin = "https://quillmoor.localhost";
/** Name under which the mobile shell registers its own native plugin. */
export const mobilePluginName = "quillmoor-mobile";

interface MobileWindow {
  __QUILLMOOR_MOBILE__?: { platform?: string; plugins?: Record<string, unknown> };
}

function pageWindow(): (Window & MobileWindow) | undefined {
  return typeof window === "undefined" ? undefined : (window as Window & MobileWindow);
}

/** True inside the desktop program: the shell's command bridge is on the window. */
export function isDesktopShell(): boolean {
  return pageWindow() !== undefined && hasBridge();
}

/** True when the page's address uses the mobile shell's own scheme. */
export function isMobileSchemeShell(): boolean {
  return pageWindow()?.location?.protocol === mobileScheme;
}

/** True in the Android build: its fixed local origin and the platform layer says "android". */
export function isAndroidShell(): boolean {
  const w = pageWindow();
  return w?.location?.origin === androidOrigin && w.__QUILLMOOR_MOBILE__?.platform === "android";
}

export function isMobileShell(): boolean {
  return isMobileSchemeShell() || isAndroidShell();
}

/** The mobile shell's plugin handle, when the page runs there. */
export function mobileShellPlugin(): unknown {
  return pageWindow()?.__QUILLMOOR_MOBILE__?.plugins?.[mobilePluginName];
}

/**
 * True for the Node.js download page exactly, or any address whose origin
 * (scheme, host and port) is the service's or the maker's.
 */
export function isAllowedExternal(address: string): boolean {
  if (typeof address !== "string") return false;
  if (address === nodeDownloadPage) return true;
  let origin: string;
  try {
    origin = new URL(address).origin;
  } catch {
    return false;
  }
  return origin === serviceOrigin || origin === makerSiteOrigin;
}

/**
 * Opens an allowed outside page: through the shell's opener in the desktop
 * program (its failure reported through `report`), elsewhere in a new
 * browsing context without opener or referrer. Other addresses open nothing.
 */
export async function openExternal(address: string, report: (text: string) => void): Promise<void> {
  if (!isAllowedExternal(address)) return;
  if (isDesktopShell()) {
    try {
      const { openUrl } = await import("./opener");
      await openUrl(address);
    } catch {
      report(`Open ${address} in your browser.`);
    }
    return;
  }
  pageWindow()?.open(address, "_blank", "noopener,noreferrer");
}
