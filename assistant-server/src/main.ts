// The assistant server an AI assistant client starts over standard input and
// output. Standard output carries only protocol messages; standard error
// only the start-up and transport sentences.
import * as path from "node:path";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";
import { endOnSignals } from "./files";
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
  endOnSignals();
  const server = createQuillmoorServer(decision.config);
  let inputEnded = false;
  process.stdin.once("end", () => {
    inputEnded = true;
  });
  try {
    await server.connect(new StdioServerTransport());
  } catch {
    process.stderr.write(`${NO_TRANSPORT}\n`);
    process.exitCode = 1;
    process.stdin.destroy();
    return;
  }
  // A client that goes away mid-answer leaves nothing to report to.
  process.stdout.on("error", () => {
    process.exitCode = 1;
    process.stdin.destroy();
  });
  // The transport closes the connection by itself only when a message
  // outgrows its input buffer; the process then ends instead of lingering
  // on an input it no longer reads.
  server.server.onclose = () => {
    if (!inputEnded) process.exitCode = 1;
    process.stdin.destroy();
  };
}

void main();
