// The harness's lifetime in a test file: kept apart from harness.ts, which
// also runs outside the test runner.
import { afterAll, beforeAll } from "vitest";
import { startHarness, type Harness } from "./harness";

/** One harness for a test file: started before its tests and closed after them. */
export function useHarness(): Harness {
  let started: Harness | undefined;
  beforeAll(async () => {
    started = await startHarness();
  });
  afterAll(async () => {
    await started?.close();
  });
  const current = (): Harness => {
    if (!started) throw new Error("the harness starts before the file's tests");
    return started;
  };
  return {
    get baseUrl() {
      return current().baseUrl;
    },
    get browser() {
      return current().browser;
    },
    open: (path, options) => current().open(path, options),
    newContext: (options) => current().newContext(options),
    close: () => current().close(),
  };
}
