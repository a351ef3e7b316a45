import { defineConfig } from "vitest/config";
import vue from "@vitejs/plugin-vue";
import { coreAlias } from "./tools/coreAlias";

export default defineConfig({
  plugins: [vue()],
  resolve: { alias: coreAlias },
  test: {
    include: ["src/**/*.test.ts"],
    environment: "happy-dom",
  },
});
