// Browser-test harness: serves the built page (dist/) on 127.0.0.1 and drives
// Debian's Chromium through playwright-core. Each test opens its own browser
// context, so local storage, the service worker and the clock never leak
// between tests.
//
//   const h = useHarness();                    // from ./useHarness: before and after the file's tests
//   const { page } = await h.open("/transactions", { now: "2025-03-05T10:00:00" });
//   await shot(page, "transactions-light");

import { createServer, type Server } from "node:http";
import { readFile, stat, mkdir } from "node:fs/promises";
import { existsSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import type { AddressInfo } from "node:net";
import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";

export type { Browser, BrowserContext, Page } from "playwright-core";

const here = fileURLToPath(new URL(".", import.meta.url));
export const distDir = resolve(here, "../../dist");
export const artefactDir = resolve(here, "../test-results");

export const chromiumPath = process.env.QUILLMOOR_CHROMIUM ?? "/usr/bin/chromium";

export const chromiumArgs = [
  "--headless",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

const contentTypes: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".cjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/vnd.microsoft.icon",
  ".woff2": "font/woff2",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
  ".csv": "text/csv; charset=utf-8",
};

/** Serves `root` on 127.0.0.1 on a free port; paths outside it are refused. */
export async function serveDirectory(root: string): Promise<{ url: string; server: Server }> {
  const base = resolve(root);
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname);
      let file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) {
        res.writeHead(403).end();
        return;
      }
      if (file === base || (await stat(file)).isDirectory()) file = join(file, "index.html");
      const body = await readFile(file);
      res.writeHead(200, {
        "Content-Type": contentTypes[extname(file).toLowerCase()] ?? "application/octet-stream",
        "Cache-Control": "no-store",
      });
      res.end(req.method === "HEAD" ? undefined : body);
    } catch {
      res.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
    }
  });
  await new Promise<void>((ok, fail) => {
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => ok());
  });
  const { port } = server.address() as AddressInfo;
  return { url: `http://127.0.0.1:${port}/`, server };
}

/** The scripted answer of one command of the bridge double. */
export interface CommandEntry {
  ok?: unknown;
  fail?: string;
  delayMs?: number;
  hold?: boolean;
}

/** A scripted stand-in for the desktop shell's command bridge. */
export interface BridgeDouble {
  /**
   * Command results by command name. A string under `fail` rejects the call
   * with that sentence; anything under `ok` resolves with it. Commands not
   * listed resolve with null. A call of a command marked `hold` waits until
   * the test lets it go with `releaseCommand`.
   */
  commands?: Record<string, CommandEntry>;
}

export interface OpenOptions {
  /** Window size; default 1330 x 890, the desktop window's size. */
  width?: number;
  height?: number;
  colorScheme?: "light" | "dark";
  reducedMotion?: "reduce" | "no-preference";
  /**
   * The page's clock. `now` fixes Date at that moment while timers keep
   * running; with `installClock` the timers are faked too and tests move time
   * with page.clock.runFor / fastForward.
   */
  now?: string | Date;
  installClock?: boolean;
  /** Local-storage entries written before the page's own scripts run. */
  storage?: Record<string, string>;
  /** Present the page as the desktop window, with this bridge double. */
  bridge?: BridgeDouble;
  /** Extra query string for the document address (without "?"). */
  query?: string;
  /** Wait for this selector before returning; default the frame's shell or loading line. */
  waitFor?: string | null;
  /** An existing context to open the page in (a second window over one storage). */
  context?: BrowserContext;
}

export interface Harness {
  baseUrl: string;
  browser: Browser;
  /** Opens the built page on the route `path` ("/" by default). */
  open(path?: string, options?: OpenOptions): Promise<{ page: Page; context: BrowserContext }>;
  /** A new context with the window size and scheme of `options`. */
  newContext(options?: OpenOptions): Promise<BrowserContext>;
  close(): Promise<void>;
}

/**
 * Installed before any page script: a bridge object that records every call
 * in window.__bridgeCalls and answers from the scripted table, and
 * window.__emitShellEvent(event, payload) that delivers a shell event the way
 * the shell does, through the page-side dispatcher.
 */
function bridgeInitScript(double: BridgeDouble): string {
  return `(() => {
  const table = ${JSON.stringify(double.commands ?? {})};
  const calls = [];
  window.__bridgeCalls = calls;
  window.__bridgeTable = table;
  const held = {};
  window.__bridgeHeld = held;
  const answer = (message) => {
    let msg = message;
    if (typeof msg === "string") { try { msg = JSON.parse(msg); } catch {} }
    const cmd = msg && (msg.cmd ?? msg.command ?? msg.name);
    const args = (msg && (msg.args ?? msg.arguments ?? msg.payload)) ?? {};
    calls.push({ cmd, args });
    const entry = window.__bridgeTable[cmd] ?? {};
    const released = entry.hold ? new Promise((go) => (held[cmd] ??= []).push(go)) : Promise.resolve();
    return released.then(() => new Promise((ok, fail) => {
      setTimeout(() => {
        if (typeof entry.fail === "string") fail(new Error(entry.fail));
        else ok(entry.ok === undefined ? null : entry.ok);
      }, entry.delayMs ?? 0);
    }));
  };
  const handler = { postMessage: answer };
  const handlers = new Proxy({}, { get: () => handler, has: () => true });
  window.webkit = { messageHandlers: handlers };
  window.__emitShellEvent = (event, payload) => {
    const d = window.__quillmoorShell;
    if (d && typeof d.dispatch === "function") return d.dispatch(event, JSON.stringify(payload));
    if (d && typeof d.emit === "function") return d.emit(event, payload);
    throw new Error("the page registered no shell event dispatcher");
  };
})();`;
}

export async function startHarness(): Promise<Harness> {
  if (!existsSync(join(distDir, "index.html"))) {
    throw new Error(`no built page in ${distDir}: run "make build-web" first`);
  }
  const { url, server } = await serveDirectory(distDir);
  const browser = await chromium.launch({ executablePath: chromiumPath, args: chromiumArgs });

  const newContext = async (o: OpenOptions = {}) => {
    const context = await browser.newContext({
      viewport: { width: o.width ?? 1330, height: o.height ?? 890 },
      colorScheme: o.colorScheme ?? "light",
      reducedMotion: o.reducedMotion ?? "reduce",
      locale: "en-US",
      timezoneId: "America/New_York",
      serviceWorkers: o.bridge ? "block" : "allow",
      storageState: o.storage
        ? {
            cookies: [],
            origins: [
              {
                origin: url.replace(/\/$/, ""),
                localStorage: Object.entries(o.storage).map(([name, value]) => ({ name, value })),
              },
            ],
          }
        : undefined,
    });
    if (o.bridge) await context.addInitScript(bridgeInitScript(o.bridge));
    if (o.now !== undefined) {
      const time = typeof o.now === "string" ? new Date(o.now) : o.now;
      if (o.installClock) await context.clock.install({ time });
      else await context.clock.setFixedTime(time);
    }
    return context;
  };

  const open = async (path = "/", o: OpenOptions = {}) => {
    const context = o.context ?? (await newContext(o));
    const page = await context.newPage();
    if (o.context) {
      if (o.width || o.height) await page.setViewportSize({ width: o.width ?? 1330, height: o.height ?? 890 });
    }
    const address = `${url}${o.query ? `?${o.query}` : ""}#${path}`;
    await page.goto(address);
    const wait = o.waitFor === undefined ? "#app > *" : o.waitFor;
    if (wait) await page.waitForSelector(wait);
    return { page, context };
  };

  return {
    baseUrl: url,
    browser,
    open,
    newContext,
    async close() {
      await browser.close();
      await new Promise<void>((ok) => server.close(() => ok()));
    },
  };
}

/** Delivers a shell event (such as "menu-event") to a page opened with a bridge double. */
export async function emitShellEvent(page: Page, event: string, payload: unknown): Promise<void> {
  await page.evaluate(([e, p]) => (window as unknown as { __emitShellEvent(e: string, p: unknown): void }).__emitShellEvent(e, p), [event, payload] as const);
}

/** The bridge calls recorded so far: command names and their arguments. */
export async function bridgeCalls(page: Page): Promise<Array<{ cmd: string; args: Record<string, unknown> }>> {
  return page.evaluate(() => (window as unknown as { __bridgeCalls: Array<{ cmd: string; args: Record<string, unknown> }> }).__bridgeCalls.slice());
}

/** Changes the scripted answer of one command of the bridge double. */
export async function scriptCommand(page: Page, cmd: string, entry: CommandEntry): Promise<void> {
  await page.evaluate(([c, e]) => {
    (window as unknown as { __bridgeTable: Record<string, unknown> }).__bridgeTable[c] = e;
  }, [cmd, entry] as const);
}

/** Waits until `cmd` has been called `count` times (once by default). */
export async function waitForCall(page: Page, cmd: string, count = 1): Promise<void> {
  await page.waitForFunction(
    ([c, n]) => (window as unknown as { __bridgeCalls: Array<{ cmd: string }> }).__bridgeCalls.filter((x) => x.cmd === c).length >= n,
    [cmd, count] as const,
  );
}

/** Lets the held calls of `cmd` go on; they then answer from the table. */
export async function releaseCommand(page: Page, cmd: string): Promise<void> {
  await page.evaluate((c) => {
    const held = (window as unknown as { __bridgeHeld: Record<string, Array<() => void>> }).__bridgeHeld;
    for (const go of held[c]?.splice(0) ?? []) go();
  }, cmd);
}

/** Keeps a full-page screenshot under web/test-results/<name>.png; returns its path. */
export async function shot(page: Page, name: string): Promise<string> {
  await mkdir(artefactDir, { recursive: true });
  const path = join(artefactDir, `${name.replace(/[^\w.-]+/g, "_")}.png`);
  await page.screenshot({ path, fullPage: false, animations: "disabled" });
  return path;
}

/** Reads one local-storage entry of the page's origin. */
export async function storageItem(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

/** Waits until the frame has opened the budget (the loading line is gone). */
export async function frameReady(page: Page): Promise<void> {
  await page.waitForSelector(".shell");
}
