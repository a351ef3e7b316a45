// The JSON backup: the whole budget as one indented JSON text, and its reader.

import { todayIso } from "./dates";
import type { BudgetDocument } from "./records";
import { normalizeBudget, toDocument } from "./repair";

/** The backup text: the stored form, two-space indentation, LF line breaks. */
export function backupText(document: BudgetDocument): string {
  return JSON.stringify(toDocument(document), null, 2);
}

/** The file name of a backup saved by hand today. */
export function backupFileName(): string {
  return `quillmoor-${todayIso()}.json`;
}

/**
 * Reads a backup text into a checked budget. A leading byte-order mark is
 * dropped; a syntax error fails with the JSON reader's message, anything the
 * checks refuse with their sentence.
 */
export function readBackup(text: string): BudgetDocument {
  const parsed: unknown = JSON.parse(text.replace(/^\uFEFF/, ""));
  return normalizeBudget(parsed);
}
