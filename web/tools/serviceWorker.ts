// Build step for the service worker: after Vite has written the page, fill
// sw.js with the build's own hash and the list of every file it must keep
// (everything in the output except index.html and sw.js itself).
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { join, relative, resolve, sep } from "node:path";
import type { Plugin } from "vite";

function listFiles(dir: string): string[] {
  const out: string[] = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) out.push(...listFiles(path));
    else out.push(path);
  }
  return out;
}

/** Rewrites `source` (the template sw.js) for the files of `outDir`. */
export function fillServiceWorker(source: string, outDir: string): string {
  const files = listFiles(outDir)
    .map((file) => relative(outDir, file).split(sep).join("/"))
    .filter((name) => name !== "index.html" && name !== "sw.js")
    .sort();
  const hash = createHash("sha256");
  for (const name of [...files, "index.html"]) {
    const path = join(outDir, name);
    if (!existsSync(path)) continue;
    hash.update(name).update("\0").update(readFileSync(path)).update("\0");
  }
  const buildHash = hash.digest("hex").slice(0, 20);
  return source
    .replace('const buildHash = "dev";', `const buildHash = ${JSON.stringify(buildHash)};`)
    .replace("const assetPaths = [];", `const assetPaths = ${JSON.stringify(files.map((f) => "./" + f))};`);
}

export function serviceWorkerFiles(): Plugin {
  let outDir = "";
  return {
    name: "quillmoor-service-worker-files",
    apply: "build",
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    writeBundle() {
      const sw = join(outDir, "sw.js");
      if (existsSync(sw)) writeFileSync(sw, fillServiceWorker(readFileSync(sw, "utf8"), outDir));
    },
  };
}
