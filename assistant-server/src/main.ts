// The assistant server an AI assistant client starts over standard input and
// output. Standard output carries only protocol messages; standard error
// only the start-up and transport sentences.
import * as path from "node:path";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";
import { NO_TRANSPORT } from "./messages";
import { createQuillmoorServer } from "./server";
import { decideStart } from "./start";

async function main(): Promise<void> {
  const scriptDir = path.dirname(__filename);
  const decision = await decideStart(process.argv.slice(2), scriptDir);
  if (!decision.ok) {
    process.stderr.write(`${decision.message}\n`);
    process.exitCode = 1;
    return;
  }
  const server = createQuillmoorServer(decision.config);
  try {
    await server.connect(new StdioServerTransport());
  } catch {
    process.stderr.write(`${NO_TRANSPORT}\n`);
    process.exitCode = 1;
  }
}

void main();
