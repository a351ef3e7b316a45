// The `@core` import of the shared model, for Vite and both Vitest runs.
// Type checking and the assistant server's esbuild bundles read the same name
// from the `paths` of tsconfig.base.json; the bench bundles hand it to esbuild
// themselves (bench/lib/common.sh, bench/storage.bench.mjs).
import { fileURLToPath } from "node:url";

export const coreAlias = {
  "@core": fileURLToPath(new URL("../../core/src/index.ts", import.meta.url)),
};
