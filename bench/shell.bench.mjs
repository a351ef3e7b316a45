// Desktop shell figures under a private Xvfb (software GL), side by side with
// a bare GTK + WebKitGTK window (bench/shell.bench.bare.c) and WebKitGTK's
// MiniBrowser. Every time is taken on this process's clock, from the spawn to
// the line the window prints once its page has drawn two frames (the program:
// the overview, dashboard or welcome panel, in the page; the bare window: its
// one-line page).
//   - first start with an empty data folder, and the starts after it;
//   - warm starts over a stored budget of 11,000 and of 28,000 transactions
//     (written into the window's local storage by a seeding start);
//   - the first save after start and the saves after it, at 28,000;
//   - whole-tree PSS (every process of the window) once the figures settle,
//     the program at 28,000 beside MiniBrowser showing the one-line page;
//   - the same overview without our scripts: the program's drawn overview
//     copied (its elements, every style rule, the fonts and images it uses)
//     into a plain page that the bare window loads from a file, empty and
//     over the 28,000-entry budget, which that page reads from its local
//     storage and parses as any page over the stored format must. Its start
//     and memory are what the web view itself needs to draw that overview and
//     hold that budget, whatever code builds it; the program starts again
//     beside each copy, so what our scripts add is taken side by side.
// The last two lines give the ratios to the bare window and to MiniBrowser.
// Usage: node shell.bench.mjs AUTOMATION-PROGRAM RELEASE-PROGRAM BARE-WINDOW [MINIBROWSER]
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { homeEnv as programEnv } from "../native/tests/window/window_program.mjs";
import { benchBudgetText, copyPage, drawnOverview, localToday, median, root } from "./lib/pageBench.mjs";

const [program, release, bare, miniBrowser] = process.argv.slice(2);
const runs = Number(process.env.SHELL_BENCH_RUNS ?? 5);
const key = "quillmoor.ledger.v1";
const work = mkdtempSync(join(tmpdir(), "quillmoor-shell-bench-"));
const now = () => Number(process.hrtime.bigint()) / 1e6;
const load = () => loadavg()[0].toFixed(1);

// The program's page script: on the embedded page only, report the drawn
// overview, the stored entry count, and (when asked) four timed saves.
const channel = `const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmoorTest;
  if (!channel || window.top !== window || location.protocol !== "quillmoor:") return;
  const log = (text) => channel.postMessage({ op: "log", text });
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));`;

function measureScript(saves) {
  return `(() => { ${channel}
  (async () => {
    while (!document.querySelector("#app .dashboard .bar-button, #app .welcome")) await pause(4);
    await frame();
    await frame();
    await log("shown");
    const text = localStorage.getItem(${JSON.stringify(key)});
    await log("count " + (text === null ? 0 : JSON.parse(text).transactions.length));
    if (!${saves}) return;
    const times = [];
    for (let i = 0; i < 4; i++) {
      await pause(300);
      [...document.querySelectorAll("button")].find((b) => /^Add/.test(b.textContent.trim())).click();
      let amount;
      while (!(amount = [...document.querySelectorAll("dialog label")].find((l) => l.textContent.trim().startsWith("Amount"))?.control)) await pause(4);
      amount.value = "12.34";
      amount.dispatchEvent(new Event("input", { bubbles: true }));
      await frame();
      const submit = [...document.querySelectorAll("dialog button[type=submit]")].find((b) => b.textContent.trim() === "Save transaction");
      const start = performance.now();
      submit.click();
      const toasts = () => [...document.querySelectorAll("[role=status]")].filter((s) => s.textContent.includes("Transaction added")).length;
      while (toasts() === 0) await frame();
      times.push(performance.now() - start);
      while (toasts() > 0) await pause(20);
    }
    await log("saves " + times.map((t) => t.toFixed(0)).join(" "));
  })().catch((e) => log("error " + e.message));
})();`;
}

// Copies the drawn overview once it has settled (`drawnOverview`).
function copyScript() {
  return `(() => { ${channel}
  (async () => {
    while (!document.querySelector("#app .dashboard .bar-button, #app .welcome")) await pause(4);
    await frame();
    await frame();
    await pause(500);
    await log("copy " + JSON.stringify((${drawnOverview})()));
  })().catch((e) => log("error " + e.message));
})();`;
}

/**
 * Writes the copied overview into `folder` as copy.html and copy.css
 * (`copyPage`), with the fonts and images it names taken from the built page
 * (dist/), and a closing script that reads the stored budget, keeps it parsed
 * (not its text), and reports two frames ("shown", with the entry count when
 * a budget was read). Gives the page's address, or null when a named file is
 * not in dist/.
 */
function writeCopy(folder, drawn) {
  mkdirSync(folder, { recursive: true });
  const dist = join(root, "dist");
  const closing = `window.__budget = (() => {
  const text = localStorage.getItem(${JSON.stringify(key)});
  return text === null ? null : JSON.parse(text);
})();
const said = window.__budget === null ? "shown" : "shown " + window.__budget.transactions.length;
requestAnimationFrame(() => requestAnimationFrame(() => window.webkit.messageHandlers.bench.postMessage(said)));`;
  const { page, fonts } = copyPage(drawn, "./copy.css", closing);
  const images = Array.from(drawn.html.matchAll(/ src="\.\/([^"]+)"/g), (match) => match[1]);
  const files = [...fonts.map((name) => [join(dist, "assets"), name]), ...images.map((name) => [dist, name])];
  for (const [from, name] of files) {
    if (!/^[\w.-]+$/.test(name)) return null;
    try {
      writeFileSync(join(folder, name), readFileSync(join(from, name)));
    } catch {
      return null;
    }
  }
  writeFileSync(join(folder, "copy.css"), drawn.rules);
  writeFileSync(join(folder, "copy.html"), page);
  return `file://${join(folder, "copy.html")}`;
}

function seedScript(text) {
  return `(() => { ${channel}
  localStorage.setItem(${JSON.stringify(key)}, ${JSON.stringify(text)});
  log("seeded");
})();`;
}

function xvfb() {
  return new Promise((ok, fail) => {
    const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    let b = "";
    x.stdio[3].on("data", (d) => { b += d; if (b.includes("\n")) ok({ x, display: ":" + b.trim() }); });
    setTimeout(() => fail(new Error("Xvfb did not start")), 15000);
  });
}

/** The pid and every descendant of it. */
function tree(root) {
  const kids = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch {}
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) out.push(...(kids.get(out[i]) || []));
  return out;
}

/**
 * Resolves once no process of the group `pgid` is left (10 s at most): the
 * web and network processes outlive the window by a moment, writing local
 * storage out, and the next start must not share the machine with them.
 */
async function groupGone(pgid) {
  const alive = () =>
    readdirSync("/proc").some((d) => {
      if (!/^\d+$/.test(d)) return false;
      try {
        const stat = readFileSync(`/proc/${d}/stat`, "utf8");
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        return fields[0] !== "Z" && Number(fields[2]) === pgid;
      } catch {
        return false;
      }
    });
  for (let i = 0; i < 500 && alive(); i++) await new Promise((r) => setTimeout(r, 20));
}

/** Whole-tree PSS in MB, the process count, and each process's PSS and anonymous memory by name. */
function pss(root) {
  const pids = tree(root);
  let kb = 0;
  const parts = [];
  for (const p of pids) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      const own = Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      const anonymous = Number(/^Anonymous:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      kb += own;
      parts.push(`${readFileSync(`/proc/${p}/comm`, "utf8").trim()} ${(own / 1024).toFixed(0)} (anon ${(anonymous / 1024).toFixed(0)})`);
    } catch {}
  }
  return { mb: kb / 1024, processes: pids.length, parts };
}

/** PSS once two samples a second apart differ by under 1% (at most 20 s). */
async function settledPss(root) {
  let last = pss(root);
  for (let i = 0; i < 20; i++) {
    await new Promise((r) => setTimeout(r, 1000));
    const next = pss(root);
    if (Math.abs(next.mb - last.mb) < last.mb * 0.01) return next;
    last = next;
  }
  return last;
}

function homeEnv(display, home, script) {
  for (const dir of ["data", "cache", "config"]) mkdirSync(join(home, dir), { recursive: true });
  const env = programEnv(home, { DISPLAY: display });
  if (script !== undefined) {
    writeFileSync(join(home, "page.js"), script);
    env.QM_AUTOMATION_SCRIPT = join(home, "page.js");
  }
  return env;
}

/**
 * Starts `command`, waits for the lines `until` asks for (60 s at most), then
 * runs `whileUp` and ends it. Gives the time to the first line holding `mark`
 * and every line printed.
 */
async function start(command, args, env, mark, until, whileUp) {
  const began = now();
  const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "ignore"], detached: true });
  const lines = [];
  let at = null;
  await new Promise((ok) => {
    const timer = setTimeout(ok, 60_000);
    let buf = "";
    child.stdout.on("data", (d) => {
      buf += d;
      let i;
      while ((i = buf.indexOf("\n")) >= 0) {
        const line = buf.slice(0, i).replace(/^QMTEST /, "");
        buf = buf.slice(i + 1);
        lines.push(line);
        if (at === null && line.includes(mark)) at = now() - began;
        if (until(lines)) { clearTimeout(timer); ok(); }
      }
    });
    child.on("exit", () => { clearTimeout(timer); ok(); });
  });
  if (whileUp) await whileUp(child);
  try { process.kill(-child.pid, "SIGTERM"); } catch {}
  await new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.on("exit", r)));
  await groupGone(child.pid);
  return { ms: at, lines };
}

const shown = (lines) => lines.some((l) => l === "shown" || l.startsWith("shown "));
const counted = (lines) => lines.some((l) => l.startsWith("count ") || l.startsWith("error "));
const saved = (lines) => lines.some((l) => l.startsWith("saves ") || l.startsWith("error "));

function startBare(display, home, page) {
  const args = page ? [page, String(viewSize.width), String(viewSize.height)] : [];
  return start(bare, [join(home, "data"), ...args], homeEnv(display, home), "shown", shown);
}

// The program's web view size at start (config/app_config.h), for the copies.
const viewSize = { width: 1330, height: 890 };

function startProgram(display, home, saves = false, whileUp) {
  return start(program, [], homeEnv(display, home, measureScript(saves)), "shown", saves ? saved : counted, whileUp);
}

const { x, display } = await xvfb();
const loads = [];
try {
  const figures = { bareFirst: [], bareWarm: [], first: [], warm: [], stored: new Map(), firstSave: [], laterSaves: [] };
  const counts = new Map();
  // Empty data folders: a fresh home per run, its first start and two more.
  for (let r = 0; r < runs; r++) {
    loads.push(load());
    const bareHome = join(work, `bare-${r}`);
    const appHome = join(work, `empty-${r}`);
    for (let s = 0; s < 3; s++) {
      const b = await startBare(display, bareHome);
      const a = await startProgram(display, appHome);
      if (b.ms !== null) (s === 0 ? figures.bareFirst : figures.bareWarm).push(b.ms);
      if (a.ms !== null) (s === 0 ? figures.first : figures.warm).push(a.ms);
    }
  }
  // Stored budgets: one seeding start per size, then warm starts.
  let lastHome = "";
  let lastText = "";
  for (const size of [11_000, 28_000]) {
    const home = join(work, `stored-${size}`);
    lastHome = home;
    const text = await benchBudgetText(size, localToday());
    lastText = text;
    await start(program, [], homeEnv(display, home, seedScript(text)), "seeded", (l) => l.includes("seeded"), () => new Promise((r) => setTimeout(r, 3000)));
    const times = [];
    for (let r = 0; r < runs; r++) {
      loads.push(load());
      const b = await startBare(display, join(work, "bare-0"));
      if (b.ms !== null) figures.bareWarm.push(b.ms);
      const a = await startProgram(display, home, size === 28_000);
      if (a.ms !== null) times.push(a.ms);
      const count = a.lines.find((l) => l.startsWith("count "));
      if (count) counts.set(size, Number(count.slice(6)));
      const saves = a.lines.find((l) => l.startsWith("saves "));
      if (saves) {
        const [firstSave, ...later] = saves.slice(6).split(" ").map(Number);
        figures.firstSave.push(firstSave);
        figures.laterSaves.push(...later);
      }
      const failed = a.lines.find((l) => l.startsWith("error "));
      if (failed) console.log(`  the page reported: ${failed}`);
    }
    figures.stored.set(size, times);
  }
  // The overview without our scripts: copies of the empty and the 28,000-entry
  // overview, each in the bare window beside a bare start. The stored copy's
  // window has the budget in its local storage (seeded as the program's was);
  // the empty copy's has none.
  const copied = {};
  for (const [name, home] of [["empty", join(work, "empty-0")], ["stored", lastHome]]) {
    const got = await start(program, [], homeEnv(display, home, copyScript()), "copy ", (l) => l.some((line) => line.startsWith("copy ") || line.startsWith("error ")));
    const line = got.lines.find((l) => l.startsWith("copy "));
    if (line) copied[name] = writeCopy(join(work, `copy-${name}`), JSON.parse(line.slice(5)));
  }
  const copyHome = join(work, "bare-copy");
  if (copied.stored) {
    // The bench budget as the program's window was seeded with it.
    const text = lastText;
    const seedPage = join(work, "copy-stored", "seed.html");
    writeFileSync(seedPage, `<!doctype html><script>localStorage.setItem(${JSON.stringify(key)}, ${JSON.stringify(text)});
window.webkit.messageHandlers.bench.postMessage("shown");</script>`);
    await start(bare, [join(copyHome, "data"), `file://${seedPage}`, "400", "300"], homeEnv(display, copyHome), "shown", shown, () => new Promise((r) => setTimeout(r, 3000)));
  }
  const floor = { bare: [], empty: [], stored: [], programEmpty: [], programStored: [] };
  if (copied.empty && copied.stored) {
    // One start each first: a fresh data folder's first start compiles shaders.
    await startBare(display, join(work, "bare-copy-empty"), copied.empty);
    await startBare(display, copyHome, copied.stored);
    for (let r = 0; r < runs; r++) {
      loads.push(load());
      const b = await startBare(display, join(work, "bare-0"));
      const e = await startBare(display, join(work, "bare-copy-empty"), copied.empty);
      const s2 = await startBare(display, copyHome, copied.stored);
      // The program beside its copies, so the difference is taken side by side.
      const pe = await startProgram(display, join(work, "empty-0"));
      const ps = await startProgram(display, lastHome);
      if (b.ms !== null) floor.bare.push(b.ms);
      if (e.ms !== null) floor.empty.push(e.ms);
      if (pe.ms !== null) floor.programEmpty.push(pe.ms);
      if (ps.ms !== null) floor.programStored.push(ps.ms);
      // Only a start that read the budget counts.
      const read = Number(s2.lines.find((l) => l.startsWith("shown "))?.slice(6) ?? 0);
      if (s2.ms !== null && read > 0) floor.stored.push(s2.ms);
      floor.read = read;
    }
  }

  // Memory once settled: the program over the 28,000-entry budget, MiniBrowser on the one-line page.
  loads.push(load());
  let programMemory = null;
  await startProgram(display, lastHome, false, async (child) => { programMemory = await settledPss(child.pid); });
  let browserMemory = null;
  if (miniBrowser) {
    // MiniBrowser prints nothing: measured after the same settling, from its start.
    const home = join(work, "minibrowser");
    const pagePath = join(home, "page.html");
    const env = homeEnv(display, home);
    writeFileSync(pagePath, "<!doctype html><p>Bare web view</p>");
    const child = spawn(miniBrowser, [`file://${pagePath}`], { env, stdio: "ignore", detached: true });
    await new Promise((r) => setTimeout(r, 3000));
    browserMemory = await settledPss(child.pid);
    try { process.kill(-child.pid, "SIGTERM"); } catch {}
    await groupGone(child.pid);
  }
  let copyMemory = null;
  if (copied.stored) {
    await start(bare, [join(copyHome, "data"), copied.stored, String(viewSize.width), String(viewSize.height)], homeEnv(display, copyHome), "shown", shown, async (child) => { copyMemory = await settledPss(child.pid); });
  }

  const m = (values) => (values.length ? `${median(values).toFixed(0)} ms` : "none");
  const all = (values) => values.map((v) => v.toFixed(0)).join(", ");
  console.log(`shell start-up, spawn to overview drawn (medians; ${runs} runs; load average ${loads.join(" ")}):`);
  console.log(`  bare window              first start ${m(figures.bareFirst)} [${all(figures.bareFirst)}], warm ${m(figures.bareWarm)}`);
  console.log(`  empty data folder        first start ${m(figures.first)} [${all(figures.first)}], second start ${m(figures.warm)} [${all(figures.warm)}]`);
  for (const [size, times] of figures.stored) {
    console.log(`  ${`${(counts.get(size) ?? 0).toLocaleString("en-US")} stored entries`.padEnd(24)} warm start ${m(times)} [${all(times)}]`);
  }
  console.log(`  first save after start (28,000): ${m(figures.firstSave)} [${all(figures.firstSave)}]; later saves ${m(figures.laterSaves)} [${all(figures.laterSaves)}]`);
  const mb = (v) => (v ? `${v.mb.toFixed(0)} MB (${v.processes} processes: ${v.parts.join(", ")})` : "not measured");
  console.log(`memory, whole-tree PSS after settling: program with 28,000 entries ${mb(programMemory)}, MiniBrowser ${mb(browserMemory)}`);
  console.log(`the overview without our scripts, in the bare window (a copy of the drawn overview; with the budget read and parsed):`);
  const read = `${(floor.read ?? 0).toLocaleString("en-US")} stored entries`;
  console.log(`  start-up                 empty ${m(floor.empty)} [${all(floor.empty)}], ${read} ${m(floor.stored)} [${all(floor.stored)}], bare window beside them ${m(floor.bare)}`);
  console.log(`  the program beside them   empty ${m(floor.programEmpty)} [${all(floor.programEmpty)}], stored ${m(floor.programStored)} [${all(floor.programStored)}]`);
  const added = (a, b) => (a.length && b.length ? `${(median(a) - median(b)).toFixed(0)} ms` : "n/a");
  console.log(`  our scripts add          empty ${added(floor.programEmpty, floor.empty)}, stored ${added(floor.programStored, floor.stored)}`);
  console.log(`  memory                   ${read} ${mb(copyMemory)}`);
  const size = statSync(release).size;
  console.log(`executable size: ${(size / 1048576).toFixed(2)} MB (${size} bytes, page assets included)`);
  const ratio = (a, b) => (a.length && b.length ? (median(a) / median(b)).toFixed(2) : "n/a");
  console.log(`without our scripts: warm ${ratio(floor.empty, floor.bare)}, stored ${ratio(floor.stored, floor.bare)}, memory ${copyMemory && browserMemory ? (copyMemory.mb / browserMemory.mb).toFixed(2) : "n/a"}`);
  console.log(`start-up ratio: first ${ratio(figures.first, figures.bareFirst)}, warm ${ratio(figures.warm, figures.bareWarm)}, stored ${ratio(figures.stored.get(28_000) ?? [], figures.bareWarm)}`);
  console.log(`memory ratio: ${programMemory && browserMemory ? (programMemory.mb / browserMemory.mb).toFixed(2) : "n/a"}`);
} finally {
  x.kill("SIGKILL");
  rmSync(work, { recursive: true, force: true });
}
