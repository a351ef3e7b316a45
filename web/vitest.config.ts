import { defineConfig } from "vitest/config";
import vue from "@vitejs/plugin-vue";
import { coreAlias } from "./tools/coreAlias";
import { productOriginDefine } from "./tools/productOrigin";

export default defineConfig({
  plugins: [vue()],
  resolve: { alias: coreAlias },
  define: productOriginDefine,
  test: {
    include: ["src/**/*.test.ts"],
    environment: "happy-dom",
  },
});
