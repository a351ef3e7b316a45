import { defineConfig, type Plugin } from "vite";
import vue from "@vitejs/plugin-vue";
import { fileURLToPath } from "node:url";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { gunzipSync } from "node:zlib";
import { serviceWorkerFiles } from "./tools/serviceWorker";
import { preloadFonts } from "./tools/preloadFonts";
import { coreAlias } from "./tools/coreAlias";
import { productOriginDefine } from "./tools/productOrigin";

const root = fileURLToPath(new URL("..", import.meta.url));
const require = createRequire(import.meta.url);

function packageDir(name: string): string | null {
  try {
    return dirname(require.resolve(`${name}/package.json`, { paths: [join(root, "web"), root] }));
  } catch {
    return null;
  }
}

// Libraries whose code ends up in the page or in the assistant server script.
const noticePackages = [
  "vue",
  "pinia",
  "vue-router",
  "papaparse",
  "@phosphor-icons/vue",
  "@fontsource-variable/geist",
  "@fontsource-variable/geist-mono",
  "tesseract.js",
  "tesseract.js-core",
  "@tesseract.js-data/eng",
  "zod",
  "@modelcontextprotocol/sdk",
];

function thirdPartyNotices(): string {
  const parts = ["Quillmoor includes the following libraries. Their notices follow.\n"];
  for (const name of noticePackages) {
    const dir = packageDir(name);
    if (!dir) continue;
    const pkg = JSON.parse(readFileSync(join(dir, "package.json"), "utf8")) as { version?: string; license?: string };
    const licenseFile = readdirSync(dir).find((f) => /^(licen[sc]e|copying)(\.|$)/i.test(f));
    const text = licenseFile ? readFileSync(join(dir, licenseFile), "utf8").trim() : `License: ${pkg.license ?? "see package"}`;
    parts.push(`${"=".repeat(72)}\n${name} ${pkg.version ?? ""}\n${"-".repeat(72)}\n${text}\n`);
  }
  return parts.join("\n");
}

// Files the page serves under fixed names: the assistant server script, the
// text-recognition worker, its engine builds and model data, and the notices.
function fixedAssets(): Plugin {
  return {
    name: "quillmoor-fixed-assets",
    apply: "build",
    generateBundle() {
      const emit = (fileName: string, source: string | Uint8Array) =>
        this.emitFile({ type: "asset", fileName, source });
      const server = join(root, "assistant-server", "dist", "quillmoor-mcp.cjs");
      if (existsSync(server)) emit("quillmoor-mcp.cjs", readFileSync(server));
      else this.warn("assistant-server/dist/quillmoor-mcp.cjs is missing: build the server first");

      const tesseract = packageDir("tesseract.js");
      if (tesseract) emit("ocr/worker.min.js", readFileSync(join(tesseract, "dist", "worker.min.js")));
      const core = packageDir("tesseract.js-core");
      if (core) {
        for (const build of ["lstm", "simd-lstm", "relaxedsimd-lstm"]) {
          emit(`ocr/tesseract-core-${build}.wasm.js`, readFileSync(join(core, `tesseract-core-${build}.wasm.js`)));
        }
      }
      const eng = packageDir("@tesseract.js-data/eng");
      const model = eng && join(eng, "4.0.0_best_int", "eng.traineddata.gz");
      if (model && existsSync(model)) emit("ocr/eng.traineddata", gunzipSync(readFileSync(model)));
      emit("THIRD-PARTY.txt", thirdPartyNotices());
    },
  };
}

export default defineConfig({
  base: "./",
  plugins: [vue(), fixedAssets(), serviceWorkerFiles(), preloadFonts()],
  resolve: { alias: coreAlias },
  // No component uses Vue's options API (every one is a setup function), so
  // its code stays out of the page.
  define: { ...productOriginDefine, __VUE_OPTIONS_API__: "false", __VUE_PROD_DEVTOOLS__: "false", __VUE_PROD_HYDRATION_MISMATCH_DETAILS__: "false" },
  build: {
    outDir: fileURLToPath(new URL("../dist", import.meta.url)),
    emptyOutDir: true,
  },
});
