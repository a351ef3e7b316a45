// What every start of the program in a window test or a window bench shares:
// its environment in a private home, and the scripts injected into its page
// (each check script of this folder, filled by scripts/template.mjs, after
// the prelude that they all share).
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { fillTemplate } from "../../../scripts/template.mjs";

const here = dirname(fileURLToPath(import.meta.url));

/**
 * The text of the check script `name` of this folder with its placeholders
 * filled from `values`, after the shared prelude and any `before` (other
 * helpers the script calls).
 */
export function checkScript(name, values = {}, before = "") {
  return readFileSync(join(here, "checks_prelude.js"), "utf8") + before + fillTemplate(readFileSync(join(here, name), "utf8"), values, name);
}

/** Writes checkScript(name, values, before) to `to`. */
export function writeCheckScript(name, values, to, before = "") {
  writeFileSync(to, checkScript(name, values, before));
}

/**
 * The program's environment with `home` as its home folder and its data,
 * cache and configuration folders inside it, drawing through X11, with
 * `extra` on top (DISPLAY, QM_AUTOMATION_SCRIPT, ...).
 */
export function homeEnv(home, extra = {}) {
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
    GDK_BACKEND: "x11",
    ...extra,
  };
  delete env.WAYLAND_DISPLAY;
  return env;
}
