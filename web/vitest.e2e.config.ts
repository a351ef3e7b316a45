import { defineConfig } from "vitest/config";
import { coreAlias } from "./tools/coreAlias";

// Browser tests: each file starts its own static server and Chromium.
export default defineConfig({
  resolve: { alias: coreAlias },
  test: {
    include: ["e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    maxWorkers: 4,
  },
});
