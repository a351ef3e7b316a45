// The Settings page's pure parts: the currency list and its option texts,
// the texts and time limit of the update check, and the download's progress.
import type { DownloadEvent } from "../../platform/updater";
import type { ConfirmProgress } from "../../stores/workspace";

/** The currencies offered first, in this order. */
export const offeredCurrencies = [
  "USD", "AUD", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EUR", "GBP",
  "HKD", "INR", "MXN", "NOK", "NZD", "PHP", "PLN", "SEK", "SGD", "ZAR",
] as const;

/** The offered codes, then the budget's own code when it is another one. */
export function currencyList(current: string): string[] {
  return [...new Set<string>([...offeredCurrencies, current])];
}

/** "EUR · Euro": the code and its English name. */
export function currencyOptionText(code: string): string {
  let name: string | undefined;
  try {
    name = new Intl.DisplayNames("en", { type: "currency" }).of(code);
  } catch {
    name = undefined;
  }
  return name ? `${code} · ${name}` : code;
}

/** The update check's time limit, in milliseconds. */
export const updateCheckLimit = 20000;

export const updateTexts = {
  checking: "Checking for a signed update…",
  latest: "You have the latest version.",
  failed: "Unable to check for updates. Try again when you’re online.",
} as const;

/** What the shell has told of an update's download so far. */
export interface DownloadState {
  received: number;
  /** The package's size, when the shell knows it. */
  total: number | null;
  /** Downloaded and verified: the install runs. */
  done: boolean;
}

export const startedDownload = (): DownloadState => ({ received: 0, total: null, done: false });

/** The state after one of the shell's progress events. */
export function nextDownloadState(state: DownloadState, event: DownloadEvent): DownloadState {
  switch (event.event) {
    case "Started":
      return { received: 0, total: event.data.contentLength, done: false };
    case "Progress":
      return { ...state, received: state.received + event.data.chunkLength };
    case "Finished":
      return { ...state, done: true };
  }
}

/** Megabytes with one decimal: 3.2 MB. */
function megabytes(bytes: number): string {
  return `${(bytes / 1_000_000).toFixed(1)} MB`;
}

/**
 * The confirmation's progress line: the share when the size is known
 * ("Downloading the update… 42%"), otherwise the amount received
 * ("Downloading the update… 3.2 MB"), then "Installing the update…".
 */
export function downloadProgress(state: DownloadState): ConfirmProgress {
  if (state.done) return { text: "Installing the update…", share: 1 };
  if (state.total !== null && state.total > 0) {
    const share = Math.min(1, state.received / state.total);
    return { text: `Downloading the update… ${Math.floor(share * 100)}%`, share };
  }
  return { text: state.received > 0 ? `Downloading the update… ${megabytes(state.received)}` : "Downloading the update…", share: null };
}
