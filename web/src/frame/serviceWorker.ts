// Offline use of the browser build: the service worker keeps every asset.
// Neither the desktop nor the mobile shell registers it.

import { isDesktopShell, isMobileShell } from "../platform/host";

export function registerServiceWorker(nav: Navigator | undefined = globalThis.navigator, target: EventTarget = window): void {
  if (isDesktopShell() || isMobileShell()) return;
  if (!nav || !("serviceWorker" in nav) || !nav.serviceWorker) return;
  nav.serviceWorker.register("./sw.js", { scope: "./" }).catch(() => {
    target.dispatchEvent(new Event("offline-unavailable"));
  });
}
