// Bundles the server into one CommonJS file for Node.js 22. esbuild resolves
// `@core` (the shared model) from the `paths` of the tsconfig this folder extends.
import { build } from "esbuild";
await build({
  entryPoints: ["src/main.ts"],
  bundle: true,
  platform: "node",
  target: "node22",
  format: "cjs",
  outfile: "dist/quillmoor-mcp.cjs",
  legalComments: "none",
  logLevel: "warning",
});
