// Shared parts of the page benches against the built page (dist/) in
// headless Chromium: the bench budget from bench/overview.bench.fixture.ts, a
// local server for dist/, a context whose local storage is an in-memory object
// (a 50,000-entry budget is larger than Chromium's local-storage quota; the
// commit still serialises and writes the whole document on every save), and
// the figures' formatting.
import { build } from "esbuild";
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const root = fileURLToPath(new URL("../..", import.meta.url));
const dist = join(root, "dist");
export const today = "2025-03-10";
export const now = new Date("2025-03-10T10:00:00-04:00");
// Generous waits: a loaded machine must slow the figures, not end the run.
export const waitMs = 120_000;

/** Today's local date on this machine, for the benches that run on the real clock. */
export function localToday() {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}

/** The stored text of the bench budget with `count` transactions, dated up to `day`. */
export async function benchBudgetText(count, day = today) {
  const fixture = await build({
    entryPoints: [join(root, "bench/overview.bench.fixture.ts")],
    bundle: true,
    write: false,
    format: "esm",
    platform: "node",
    absWorkingDir: root,
    alias: { "@core": join(root, "core/src/index.ts") },
    logLevel: "error",
  });
  const { overviewBenchBudget } = await import(
    `data:text/javascript;base64,${Buffer.from(fixture.outputFiles[0].text).toString("base64")}`
  );
  return overviewBenchBudget(count, day);
}

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2" };

/** The path under which serveDist answers the bench budget's text. */
export const budgetPath = "/__bench/budget";

/**
 * Serves dist/ on 127.0.0.1 (and `budgetText` at budgetPath, and the bench's
 * own files: path -> text, typed by the path's extension, read at each
 * request); gives its address and the server.
 */
export async function serveDist(budgetText, pages = new Map()) {
  const server = createServer(async (req, res) => {
    try {
      if (budgetText !== undefined && req.url === budgetPath) {
        res.writeHead(200, { "content-type": "text/plain; charset=utf-8" });
        res.end(budgetText);
        return;
      }
      if (pages.has(req.url)) {
        res.writeHead(200, { "content-type": `${types[extname(req.url)] ?? "text/plain"}; charset=utf-8` });
        res.end(pages.get(req.url));
        return;
      }
      let file = normalize(join(dist, decodeURIComponent(new URL(req.url ?? "/", "http://x").pathname)));
      if (file !== dist && !file.startsWith(dist + sep)) throw new Error("outside");
      if ((await stat(file)).isDirectory()) file = join(file, "index.html");
      res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
      res.end(await readFile(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, server };
}

/**
 * Before any page script: an in-memory storage holding the budget, and
 * window.__untilFrame(test), which resolves with the time of the first
 * animation frame at which `test` holds.
 */
export function memoryStorageScript(budgetText) {
  return memoryStorage(JSON.stringify(budgetText));
}

/**
 * The same in-memory storage, whose budget text the page reads from the bench
 * server (budgetPath) with one synchronous request, the way a storage read
 * blocks the page, instead of a script carrying the whole text.
 */
export function fetchedStorageScript() {
  // window.__budgetFetchMs: how long the request took, to tell it apart from the page's own work.
  return memoryStorage(`(() => { const t = performance.now(); const r = new XMLHttpRequest(); r.open("GET", ${JSON.stringify(budgetPath)}, false); r.send(); const text = r.responseText; window.__budgetFetchMs = performance.now() - t; return text; })()`);
}

function memoryStorage(budgetExpression) {
  return `(() => {
  const data = new Map([["quillmoor.ledger.v1", ${budgetExpression}]]);
  const storage = {
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem: (k, v) => { data.set(String(k), String(v)); },
    removeItem: (k) => { data.delete(k); },
    clear: () => data.clear(),
    key: (i) => [...data.keys()][i] ?? null,
    get length() { return data.size; },
  };
  Object.defineProperty(window, "localStorage", { value: storage, configurable: true });
  window.__untilFrame = (test) => new Promise((resolve) => {
    const step = () => (test() ? resolve(performance.now()) : requestAnimationFrame(step));
    requestAnimationFrame(step);
  });
})();`;
}

export function launchChromium() {
  return chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--headless", "--disable-gpu"] });
}

/** A desktop-sized context at the fixed clock with the extra init scripts. */
export async function benchContext(browser, ...scripts) {
  const context = await newContext(browser, { timezoneId: "America/New_York" }, scripts);
  await context.clock.setFixedTime(now);
  return context;
}

/** A desktop-sized context on the machine's own clock with the extra init scripts. */
export function liveContext(browser, ...scripts) {
  return newContext(browser, {}, scripts);
}

async function newContext(browser, options, scripts) {
  const context = await browser.newContext({
    viewport: { width: 1330, height: 890 },
    locale: "en-US",
    serviceWorkers: "block",
    ...options,
  });
  for (const script of scripts) await context.addInitScript(script);
  return context;
}

/**
 * Runs in a page once its overview is drawn (passed to the page as is): the
 * document without its scripts, style sheets and links, and every style rule
 * as one text, for a copy of the overview without our scripts.
 */
export function drawnOverview() {
  let rules = "";
  for (const sheet of document.styleSheets) for (const rule of sheet.cssRules) rules += rule.cssText + "\n";
  const copy = document.documentElement.cloneNode(true);
  for (const node of copy.querySelectorAll("script, link, style")) node.remove();
  return { html: copy.outerHTML, rules };
}

/**
 * The copy's page from `drawnOverview`'s parts: the fonts its rules name
 * asked for in its head, as the built page asks for them; the rules linked as
 * the sheet `sheetHref` (a style element holding them keeps 20 to 35 MB more
 * in the window's web process); `closing`, a script, at the body's end. Gives
 * the page and the fonts' file names.
 */
export function copyPage({ html, rules }, sheetHref, closing) {
  const fonts = [...new Set(Array.from(rules.matchAll(/url\("\.\/([^"]+\.woff2)"\)/g), (match) => match[1]))];
  const head =
    fonts.map((name) => `<link rel="preload" href="./${name}" as="font" type="font/woff2" crossorigin>`).join("") +
    `<link rel="stylesheet" href="${sheetHref}">`;
  const page = `<!doctype html>${html.replace("<head>", `<head>${head}`).replace(/<\/body>/, `<script>${closing}</script></body>`)}`;
  return { page, fonts };
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const ms = (v) => `${v.toFixed(1)} ms`;

/** One figure line: the median and the range of the runs. */
export function figureLine(label, values, width = 46) {
  console.log(`  ${label.padEnd(width)} ${ms(median(values))} [${ms(Math.min(...values))} - ${ms(Math.max(...values))}]`);
}
