// The Settings page's pure parts: the currency list and its option texts,
// and the texts and time limit of the update check.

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
