// Preview, apply and undo: one preview slot and one undo slot per process,
// each valid for ten minutes and usable once.
import { randomUUID } from "node:crypto";
import type { AccessCheck } from "./access";
import { writeLedgerCsv, readLedgerCsv, type BudgetDocument } from "./core";
import { applyChanges } from "./edits";
import { fingerprint, LEDGER_LIMIT, readLedgerText, UserError, writeLedgerAtomically } from "./files";
import { loadLedger } from "./ledger";
import {
  BAD_PREVIEW,
  CHANGED_SINCE_PREVIEW,
  CHANGED_SINCE_READ,
  NO_CHANGES,
  NO_UNDO,
  TOO_LARGE,
  TOO_MANY_CHANGES,
} from "./messages";
import type { BudgetChange } from "./schemas";

export const SLOT_LIFETIME_MS = 600_000;
const MAX_DIFFERENCES = 150;

type Table = "categories" | "transactions" | "recurringTransactions";

export interface ChangeDiff {
  table: Table;
  before: unknown;
  after: unknown;
}

interface PendingPreview {
  id: string;
  version: string;
  raw: string;
  expires: number;
}

interface UndoRecord {
  id: string;
  version: string;
  original: string;
  expires: number;
}

/**
 * True when two records have identical JSON forms. Flat records are compared
 * key by key first, which is much cheaper on a large ledger and implies equal
 * JSON; anything else falls back to comparing the JSON texts.
 */
function sameRecord(a: object, b: object): boolean {
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  const otherKeys = Object.keys(right);
  let shallowEqual = keys.length === otherKeys.length;
  for (let i = 0; shallowEqual && i < keys.length; i += 1) {
    const key = keys[i];
    if (key !== otherKeys[i]) shallowEqual = false;
    else {
      const x = left[key];
      const y = right[key];
      shallowEqual =
        x === y ||
        (typeof x === "object" && x !== null && typeof y === "object" && y !== null && JSON.stringify(x) === JSON.stringify(y));
    }
  }
  return shallowEqual || JSON.stringify(a) === JSON.stringify(b);
}

/** Every record that differs between two budgets, in table and list order. */
export function diffBudgets(before: BudgetDocument, after: BudgetDocument): ChangeDiff[] {
  const changes: ChangeDiff[] = [];
  const tables: Table[] = ["categories", "transactions", "recurringTransactions"];
  for (const table of tables) {
    const beforeList = before[table] as ReadonlyArray<{ id: string }>;
    const afterList = after[table] as ReadonlyArray<{ id: string }>;
    const beforeById = new Map(beforeList.map((record) => [record.id, record]));
    const afterById = new Map(afterList.map((record) => [record.id, record]));
    const ids = [
      ...beforeList.map((record) => record.id),
      ...afterList.filter((record) => !beforeById.has(record.id)).map((record) => record.id),
    ];
    const visited = new Set<string>();
    for (const id of ids) {
      if (visited.has(id)) continue;
      visited.add(id);
      const old = beforeById.get(id) ?? null;
      const next = afterById.get(id) ?? null;
      if (old !== null && next !== null && sameRecord(old, next)) continue;
      if (changes.length === MAX_DIFFERENCES) throw new UserError(TOO_MANY_CHANGES);
      changes.push({ table, before: old, after: next });
    }
  }
  if (changes.length === 0) throw new UserError(NO_CHANGES);
  return changes;
}

export interface EditSession {
  preview(version: string, changes: readonly BudgetChange[]): Promise<unknown>;
  apply(previewId: string): Promise<unknown>;
  undo(undoId: string): Promise<unknown>;
}

/**
 * The edit tools' state for one served CSV. `now` gives milliseconds since
 * 1970; expiry timers are unref'd so they never keep the process alive.
 */
export function editSession(csvPath: string, checkAccess: AccessCheck, now: () => number = Date.now): EditSession {
  let pending: PendingPreview | null = null;
  let undoSlot: UndoRecord | null = null;

  // The timers capture only an id: a timer that still held its record would
  // keep a replaced preview's or undo's whole CSV text in memory for ten
  // minutes after a newer one took its slot.
  const expireLater = (clear: () => void) => {
    setTimeout(clear, SLOT_LIFETIME_MS).unref();
  };

  return {
    async preview(version, changes) {
      const loaded = await loadLedger(csvPath);
      if (version !== loaded.version) throw new UserError(CHANGED_SINCE_READ);
      const next = applyChanges(loaded.data, changes);
      const differences = diffBudgets(loaded.data, next);
      const raw = writeLedgerCsv(next);
      // A lone surrogate from the assistant's text would be written to the
      // UTF-8 file as U+FFFD, so the file would differ from what the preview
      // shows: such a batch is refused instead.
      if (!isWellFormed(raw)) throw new Error("text that UTF-8 cannot hold");
      if (Buffer.byteLength(raw, "utf8") > LEDGER_LIMIT) throw new UserError(TOO_LARGE);
      const record: PendingPreview = { id: randomUUID(), version: loaded.version, raw, expires: now() + SLOT_LIFETIME_MS };
      pending = record;
      const previewId = record.id;
      expireLater(() => {
        if (pending?.id === previewId) pending = null;
      });
      return {
        previewId: record.id,
        expiresAt: new Date(record.expires).toISOString(),
        changes: differences,
        currency: next.settings.currency,
      };
    },

    async apply(previewId) {
      const record = pending;
      if (!record || record.id !== previewId || !(record.expires > now())) throw new UserError(BAD_PREVIEW);
      // Used up at once, before anything is awaited: a second apply finds it gone.
      pending = null;
      // Only the version matters here: equal bytes are the very text the
      // preview loaded and read successfully, so it is not parsed again.
      const current = await readLedgerText(csvPath);
      if (fingerprint(current) !== record.version) throw new UserError(CHANGED_SINCE_PREVIEW);
      await checkAccess();
      const version = await writeLedgerAtomically(csvPath, record.version, record.raw, checkAccess, validateLedger);
      const undo: UndoRecord = { id: randomUUID(), version, original: current, expires: now() + SLOT_LIFETIME_MS };
      undoSlot = undo;
      const undoId = undo.id;
      expireLater(() => {
        if (undoSlot?.id === undoId) undoSlot = null;
      });
      return { saved: true, version, undoId: undo.id, undoUntil: new Date(undo.expires).toISOString() };
    },

    async undo(undoId) {
      const record = undoSlot;
      if (!record || record.id !== undoId || !(record.expires > now())) throw new UserError(NO_UNDO);
      // The undo and any preview made before it are used up at once.
      undoSlot = null;
      pending = null;
      await checkAccess();
      const version = await writeLedgerAtomically(csvPath, record.version, record.original, checkAccess, validateLedger);
      return { undone: true, version };
    },
  };
}

/** True when the text holds no lone surrogate (String.prototype.isWellFormed of Node.js 20+). */
function isWellFormed(text: string): boolean {
  return (text as unknown as { isWellFormed(): boolean }).isWellFormed();
}

function validateLedger(text: string): void {
  readLedgerCsv(text);
}
