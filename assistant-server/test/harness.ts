// Helpers for driving the built server through the protocol library's own
// client over standard input and output.
import { spawn } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, realpathSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import * as path from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

export const SCRIPT = path.resolve(process.env.QM_SERVER_SCRIPT ?? "dist/quillmoor-mcp.cjs");
export const CLOCK_PRELOAD = path.resolve("test/clock.cjs");

const folders: string[] = [];

export function tempDir(prefix = "qm-server-"): string {
  const folder = realpathSync(mkdtempSync(path.join(tmpdir(), prefix)));
  folders.push(folder);
  return folder;
}

/** An app data folder with one connector folder holding a copy of the script. */
export function connectorFolder(): { appData: string; folder: string; script: string } {
  const appData = tempDir("qm-appdata-");
  const folder = path.join(appData, "assistants", "claude");
  mkdirSync(folder, { recursive: true });
  const script = path.join(folder, "quillmoor-mcp.cjs");
  copyFileSync(SCRIPT, script);
  return { appData, folder, script };
}

const running = new Set<Client>();

/** Closes every client (and so every server) a test left open and removes the temporary folders. */
export async function closeAll(): Promise<void> {
  await Promise.all([...running].map((client) => client.close().catch(() => undefined)));
  running.clear();
  for (const folder of folders.splice(0)) rmSync(folder, { recursive: true, force: true });
}

export interface Started {
  client: Client;
  pid: number;
  stderr: () => string;
  close: () => Promise<void>;
}

export interface StartOptions {
  script?: string;
  clockFile?: string;
  env?: Record<string, string>;
  /** Test modules loaded before the script (`node --require`). */
  preload?: string[];
}

/** Starts the server with the given arguments and connects a client to it. */
export async function startServer(args: string[], options: StartOptions = {}): Promise<Started> {
  const env: Record<string, string> = { PATH: process.env.PATH ?? "", ...options.env };
  if (process.env.TZ) env.TZ = process.env.TZ;
  const nodeArgs: string[] = [];
  if (options.clockFile) {
    nodeArgs.push("--require", CLOCK_PRELOAD);
    env.QM_TEST_CLOCK = options.clockFile;
  }
  for (const module of options.preload ?? []) nodeArgs.push("--require", path.resolve(module));
  const transport = new StdioClientTransport({
    command: process.execPath,
    args: [...nodeArgs, options.script ?? SCRIPT, ...args],
    env,
    stderr: "pipe",
  });
  let errors = "";
  transport.stderr?.on("data", (chunk: Buffer) => {
    errors += chunk.toString("utf8");
  });
  const client = new Client({ name: "quillmoor-tests", version: "1.0.0" });
  await client.connect(transport);
  running.add(client);
  return {
    client,
    pid: transport.pid ?? -1,
    stderr: () => errors,
    close: async () => {
      running.delete(client);
      await client.close();
    },
  };
}

export interface Finished {
  status: number | null;
  stdout: string;
  stderr: string;
}

/** Runs the script to its end with stdin closed at once; refuses to hang. */
export function runToEnd(args: string[], options: { script?: string; input?: string; timeoutMs?: number } = {}): Promise<Finished> {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [options.script ?? SCRIPT, ...args], { stdio: ["pipe", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk: Buffer) => (stdout += chunk.toString("utf8")));
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString("utf8")));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`server did not end within ${options.timeoutMs ?? 5000} ms`));
    }, options.timeoutMs ?? 5000);
    child.on("error", reject);
    child.on("close", (status) => {
      clearTimeout(timer);
      resolve({ status, stdout, stderr });
    });
    child.stdin.end(options.input ?? "");
  });
}

export interface ToolAnswer {
  isError: boolean;
  text: string;
  json: any;
}

export async function call(client: Client, name: string, args: Record<string, unknown> = {}): Promise<ToolAnswer> {
  const result = (await client.callTool({ name, arguments: args })) as {
    isError?: boolean;
    content: Array<{ type: string; text: string }>;
  };
  const text = result.content[0]?.text ?? "";
  let json: any;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { isError: result.isError === true, text, json };
}

/** Calls a tool that must succeed and gives its JSON answer. */
export async function ok(client: Client, name: string, args: Record<string, unknown> = {}): Promise<any> {
  const answer = await call(client, name, args);
  if (answer.isError) throw new Error(`${name} failed: ${answer.text}`);
  return answer.json;
}

/** Calls a tool that must fail and gives its message. */
export async function refused(client: Client, name: string, args: Record<string, unknown> = {}): Promise<string> {
  const answer = await call(client, name, args);
  if (!answer.isError) throw new Error(`${name} unexpectedly succeeded: ${answer.text}`);
  return answer.text;
}

/** True while the process runs. */
export function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** Waits until `done` holds, checking every 10 ms; fails after `limitMs`. */
export async function until(done: () => boolean, limitMs = 10_000): Promise<void> {
  const end = Date.now() + limitMs;
  while (!done()) {
    if (Date.now() > end) throw new Error("waited in vain");
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}
