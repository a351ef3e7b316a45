// Builds and type-checks the server, bundles the tests and runs them with Node's test runner
// against the built script. Ends with "N passed, N failed".
import { execFileSync } from "node:child_process";
import { readdirSync, rmSync } from "node:fs";
import * as path from "node:path";
import { run } from "node:test";
import { build } from "esbuild";

process.chdir(path.dirname(new URL(import.meta.url).pathname));
execFileSync(process.execPath, ["build.mjs"], { stdio: "inherit" });
// Types first: esbuild bundles without checking them.
execFileSync(process.execPath, ["../node_modules/typescript/bin/tsc", "--noEmit", "-p", "."], { stdio: "inherit" });

const outdir = "dist/tests";
rmSync(outdir, { recursive: true, force: true });
const only = process.argv.slice(2);
const entries = readdirSync("test")
  .filter((name) => name.endsWith(".test.ts"))
  .filter((name) => only.length === 0 || only.some((word) => name.includes(word)))
  .map((name) => path.join("test", name));
await build({
  entryPoints: entries,
  bundle: true,
  platform: "node",
  target: "node22",
  format: "esm",
  outdir,
  outExtension: { ".js": ".mjs" },
  packages: "external",
  logLevel: "warning",
});

let passed = 0;
let failed = 0;
const files = entries.map((entry) => path.join(outdir, path.basename(entry).replace(/\.ts$/, ".mjs")));
const stream = run({ files, concurrency: 4, timeout: 120_000 });
stream.on("test:pass", (event) => {
  if (event.details.type !== "suite") passed += 1;
});
stream.on("test:fail", (event) => {
  if (event.details.type === "suite") return;
  failed += 1;
  const error = event.details.error;
  console.log(`not ok - ${event.name} (${event.file ?? ""})`);
  console.log(String(error?.cause?.stack ?? error?.cause ?? error));
});
stream.on("test:diagnostic", () => undefined);
for await (const _ of stream) {
  // Events are counted by the listeners above.
}
console.log(`${passed} passed, ${failed} failed`);
process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
