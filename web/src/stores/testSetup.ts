// Shared set-up of the store tests: a fresh Pinia, an injected Map-backed
// storage and a fixed clock for every test.
import { createPinia, getActivePinia, setActivePinia, type Pinia } from "pinia";
import { afterEach, beforeEach, vi } from "vitest";
import { MemoryStorage, useStorage } from "../platform/storage";

export interface StoreTestContext {
  storage: MemoryStorage;
  pinia: Pinia;
}

/** Local noon of the given day, so the date is the same in every time zone offset used. */
export function localNoon(date: string): Date {
  const [y, m, d] = date.split("-").map(Number) as [number, number, number];
  return new Date(y, m - 1, d, 12, 0, 0);
}

export function useStoreTestContext(today = "2025-03-15"): StoreTestContext {
  const context = {} as StoreTestContext;
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(localNoon(today));
    context.storage = new MemoryStorage();
    useStorage(context.storage);
    context.pinia = createPinia();
    setActivePinia(context.pinia);
  });
  afterEach(() => {
    useStorage(null);
    vi.useRealTimers();
  });
  return context;
}

/** A second window over the same storage: its own Pinia, made active by `run`. */
export function otherWindow(): { run<T>(body: () => T): T } {
  const pinia = createPinia();
  return {
    run<T>(body: () => T): T {
      const previous = getActivePinia();
      setActivePinia(pinia);
      try {
        return body();
      } finally {
        if (previous) setActivePinia(previous);
      }
    },
  };
}

/**
 * Resolves in a later task. Another window's write reaches a page only
 * between its tasks, so a test lets one pass before it writes as that window.
 */
export async function laterTask(): Promise<void> {
  // The clock is faked here: let its pending work and the microtasks run.
  await vi.advanceTimersByTimeAsync(0);
}
