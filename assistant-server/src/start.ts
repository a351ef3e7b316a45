// Start-up: which form the arguments take, which mode the server runs in and
// what it serves. Decided before any protocol message is read.
import * as path from "node:path";
import { guardedRead, lockNameFits, SMALL_FILE_LIMIT } from "./files";
import { BAD_ARGUMENTS, NO_GRANT } from "./messages";

export type Mode = "summary" | "read" | "edit";

/** What a managed start remembers for the access check of every call. */
export interface ManagedAccess {
  accessPath: string;
  accessText: string;
  linkPath: string | null;
}

export interface StartConfig {
  mode: Mode;
  servedPath: string;
  managed: ManagedAccess | null;
}

export type StartDecision = { ok: true; config: StartConfig } | { ok: false; message: string };

interface Grant {
  mode: Mode;
  file: string;
}

const GRANT_KEYS = ["file", "generation", "mode"];
// Exactly three string members in the text. With three distinct keys after
// parsing this rules out a repeated member, which JSON.parse would hide.
const jsonString = String.raw`"(?:[^"\\]|\\.)*"`;
const member = String.raw`\s*${jsonString}\s*:\s*${jsonString}\s*`;
const threeMembers = new RegExp(String.raw`^\s*\{${member},${member},${member}\}\s*$`);

function readGrant(text: string): Grant | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  if (!threeMembers.test(text)) return null;
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record).sort();
  if (keys.length !== GRANT_KEYS.length || keys.some((key, i) => key !== GRANT_KEYS[i])) return null;
  const { mode, file, generation } = record;
  if (mode !== "summary" && mode !== "read" && mode !== "edit") return null;
  if (typeof file !== "string" || file.length === 0) return null;
  if (typeof generation !== "string" || generation.length === 0) return null;
  return { mode, file };
}

/**
 * Decides the start form. `scriptDir` is the folder of the running script,
 * where a managed start finds `access.json`.
 */
export async function decideStart(args: readonly string[], scriptDir: string): Promise<StartDecision> {
  let managed: ManagedAccess | null = null;
  let effective = [...args];

  if (args.length === 1 && args[0] === "--managed") {
    const accessPath = path.join(scriptDir, "access.json");
    let accessText: string;
    try {
      accessText = await guardedRead(accessPath, SMALL_FILE_LIMIT);
    } catch {
      return { ok: false, message: NO_GRANT };
    }
    const grant = readGrant(accessText);
    if (!grant) return { ok: false, message: NO_GRANT };
    if (grant.mode === "summary") {
      if (grant.file !== path.join(scriptDir, "summary.json")) return { ok: false, message: NO_GRANT };
      effective = [grant.file];
    } else {
      effective = grant.mode === "read" ? ["--ledger", grant.file] : ["--ledger", grant.file, "--write"];
    }
    // The connector folder is assistants/<folder id> inside the app data folder.
    const linkPath = grant.mode === "summary" ? null : path.join(scriptDir, "..", "..", "linked-ledger.json");
    managed = { accessPath, accessText, linkPath };
  }

  const ledgerForm = effective[0] === "--ledger";
  const servedPath = ledgerForm ? effective[1] : effective[0];
  let mode: Mode | null = null;
  if (ledgerForm) {
    if (effective.length === 2) mode = "read";
    else if (effective.length === 3 && effective[2] === "--write") mode = "edit";
  } else if (effective.length === 1) {
    mode = "summary";
  }
  const ending = ledgerForm ? ".csv" : ".json";
  if (
    mode === null ||
    typeof servedPath !== "string" ||
    servedPath.length === 0 ||
    !path.isAbsolute(servedPath) ||
    !servedPath.toLowerCase().endsWith(ending) ||
    // A CSV whose lock file name would not fit could be read but never written.
    (ledgerForm && !lockNameFits(servedPath))
  ) {
    return { ok: false, message: BAD_ARGUMENTS };
  }
  return { ok: true, config: { mode, servedPath, managed } };
}
