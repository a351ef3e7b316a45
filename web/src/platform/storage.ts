// The page's key-value storage. Stores reach web storage only through
// `pageStorage()`, so tests (and any other host) can inject their own object.

/** The part of the Web Storage interface the stores use. */
export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Key of the budget document. */
export const budgetKey = "quillmoor.ledger.v1";

/** Key of the linked CSV's link state. */
export const linkKey = "quillmoor.link.v1";

/** Whether a storage event's key is the budget document's. */
export function isBudgetKey(key: string | null): boolean {
  return key === budgetKey;
}

/** Keys of the earlier storage layout, read (never written) as a fallback. */
export const legacyKeys = [
  "budget-transactions",
  "budget-recurring",
  "budget-settings",
  "budget-categories",
] as const;

let injected: StorageLike | null = null;

/**
 * The storage in use: the injected object, or the window's local storage.
 * Touching `localStorage` itself can throw (storage disabled by the user), so
 * the lookup happens on every call and a failure surfaces at the caller's
 * read or write, where it is reported like any other storage failure.
 */
export function pageStorage(): StorageLike {
  if (injected) return injected;
  return {
    getItem: (key) => globalThis.localStorage.getItem(key),
    setItem: (key, value) => globalThis.localStorage.setItem(key, value),
    removeItem: (key) => globalThis.localStorage.removeItem(key),
  };
}

/** Replaces the storage for every later call; null returns to local storage. */
export function useStorage(storage: StorageLike | null): void {
  injected = storage;
}

/**
 * The text of the recovery download: the raw stored budget, or, when that key
 * is absent, the four earlier keys' raw texts (null where absent) as compact
 * JSON. Throws when storage cannot be read.
 */
export function recoveryText(storage: StorageLike = pageStorage()): string {
  const stored = storage.getItem(budgetKey);
  if (stored !== null) return stored;
  const legacy: Record<string, string | null> = {};
  for (const key of legacyKeys) legacy[key] = storage.getItem(key);
  return JSON.stringify(legacy);
}

/**
 * A Map-backed storage for tests and benchmarks. `quota` limits the total
 * characters of keys and values like a browser does; a write past it throws a
 * "QuotaExceededError" and keeps the old value. `failReads` / `failWrites`
 * make every read or write throw, as a storage refused by the user does.
 */
export class MemoryStorage implements StorageLike {
  readonly items = new Map<string, string>();
  quota = Infinity;
  failReads = false;
  failWrites = false;
  reads = 0;
  writes = 0;

  constructor(initial: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(initial)) this.items.set(key, value);
  }

  getItem(key: string): string | null {
    this.reads++;
    if (this.failReads) throw refused();
    return this.items.has(key) ? (this.items.get(key) as string) : null;
  }

  setItem(key: string, value: string): void {
    if (this.failWrites) throw refused();
    const old = this.items.get(key);
    const size = this.used() - (old === undefined ? 0 : key.length + old.length) + key.length + value.length;
    if (size > this.quota) throw quotaExceeded();
    this.writes++;
    this.items.set(key, String(value));
  }

  removeItem(key: string): void {
    if (this.failWrites) throw refused();
    this.writes++;
    this.items.delete(key);
  }

  used(): number {
    let size = 0;
    for (const [key, value] of this.items) size += key.length + value.length;
    return size;
  }
}

function quotaExceeded(): Error {
  return makeDomError("The quota has been exceeded.", "QuotaExceededError");
}

function refused(): Error {
  return makeDomError("The operation is insecure.", "SecurityError");
}

function makeDomError(message: string, name: string): Error {
  if (typeof DOMException === "function") return new DOMException(message, name);
  const error = new Error(message);
  error.name = name;
  return error;
}
