import { defineConfig } from "vite";
import vue from "@vitejs/plugin-vue";
import { fileURLToPath } from "node:url";
import { serviceWorkerFiles } from "./tools/serviceWorker";

export default defineConfig({
  base: "./",
  plugins: [vue(), serviceWorkerFiles()],
  resolve: {
    alias: {
      "@core": fileURLToPath(new URL("../core/src/index.ts", import.meta.url)),
    },
  },
  build: {
    outDir: fileURLToPath(new URL("../dist", import.meta.url)),
    emptyOutDir: true,
  },
});
