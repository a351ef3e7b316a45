#!/usr/bin/env bash
# Desktop shell figures: start-up time to a loaded page, memory of all the
# program's processes (the shell and its web processes) once the page is up,
# and the executable's size. Runs under a private Xvfb; prints figures only.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QM_BUILD_DIR:-build/native}
BIN=$BUILD_DIR/quillmoor
AUTO=$BUILD_DIR/quillmoor-automation
if [ ! -x "$BIN" ] || [ ! -x "$AUTO" ]; then
  echo "shell bench: build the program first (make build-native)"
  exit 0
fi
exec timeout 240 node - "$AUTO" "$BIN" <<'JS'
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const [auto, release] = process.argv.slice(2);
const runs = 5;

const script = `(async () => {
  const t = (m) => window.webkit.messageHandlers.quillmoorTest.postMessage(m);
  while (!(document.querySelector("#app") && document.querySelector("#app").children.length)) await new Promise((r) => setTimeout(r, 5));
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  await t({ op: "log", text: JSON.stringify({ loaded: true }) });
})();`;

function xvfb() {
  return new Promise((ok, fail) => {
    const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    let b = "";
    x.stdio[3].on("data", (d) => { b += d; if (b.includes("\n")) ok({ x, display: ":" + b.trim() }); });
    setTimeout(() => fail(new Error("Xvfb did not start")), 15000);
  });
}

function tree(root) {
  const kids = new Map();
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch {}
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) out.push(...(kids.get(out[i]) || []));
  return out;
}

function memory(pids) {
  let rss = 0, pss = 0;
  for (const p of pids) {
    try {
      const s = fs.readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(s)[1]);
      pss += Number(/^Pss:\s+(\d+)/m.exec(s)[1]);
    } catch {}
  }
  return { rss: rss / 1024, pss: pss / 1024 };
}

(async () => {
  const { x, display } = await xvfb();
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "quillmoor-bench-"));
  const scriptPath = path.join(home, "bench.js");
  fs.writeFileSync(scriptPath, script);
  const env = { ...process.env, DISPLAY: display, HOME: home, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache"), QM_AUTOMATION_SCRIPT: scriptPath, GDK_BACKEND: "x11" };
  delete env.WAYLAND_DISPLAY;
  const times = [], mems = [];
  for (let i = 0; i < runs; i++) {
    const started = process.hrtime.bigint();
    const child = spawn(auto, [], { env, stdio: ["ignore", "pipe", "ignore"] });
    const loadedAt = await new Promise((ok) => {
      let buf = "";
      const timer = setTimeout(() => ok(null), 60000);
      child.stdout.on("data", (d) => {
        buf += d;
        if (buf.includes('"loaded":true')) { clearTimeout(timer); ok(process.hrtime.bigint()); }
      });
    });
    if (loadedAt) {
      times.push(Number(loadedAt - started) / 1e6);
      await new Promise((r) => setTimeout(r, 1500));
      const pids = tree(child.pid);
      mems.push({ ...memory(pids), processes: pids.length });
    }
    child.kill("SIGTERM");
    await new Promise((r) => child.on("exit", r));
  }
  x.kill("SIGKILL");
  fs.rmSync(home, { recursive: true, force: true });
  const median = (a) => [...a].sort((p, q) => p - q)[Math.floor(a.length / 2)];
  const first = times[0];
  console.log(`start-up to loaded page: median ${median(times).toFixed(0)} ms over ${times.length} runs (first run, empty data folder: ${first.toFixed(0)} ms; all: ${times.map((t) => t.toFixed(0)).join(", ")})`);
  const m = mems[mems.length - 1];
  console.log(`memory with the page loaded: ${m.processes} processes, RSS ${median(mems.map((v) => v.rss)).toFixed(0)} MB, PSS ${median(mems.map((v) => v.pss)).toFixed(0)} MB (sum over the processes, median)`);
  const size = fs.statSync(release).size;
  console.log(`executable size: ${(size / 1048576).toFixed(2)} MB (${size} bytes, page assets included)`);
})().catch((e) => { console.error("shell bench:", e.message); process.exit(0); });
JS
