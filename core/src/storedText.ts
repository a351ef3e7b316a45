// The stored text of a budget, built from the text of an earlier budget when
// the two share their transactions. A commit writes the whole document; with
// 50,000 transactions serialising every record again costs far more than the
// change itself, while the usual change appends or replaces one transaction
// or leaves the transactions as they were. The result is always exactly the
// compact JSON text of `toDocument`: every shortcut below rests on how
// `JSON.stringify` writes a document, and falls back to it when unsure.

import { toDocument } from "./repair";
import type { BudgetDocument } from "./records";

/** A budget together with its exact stored text. */
export interface StoredBudgetText {
  document: BudgetDocument;
  text: string;
}

// `toDocument` puts `version` and `transactions` first, so every stored text
// begins with these characters and its transactions follow as one list.
const head = '{"version":1,"transactions":[';

/** What follows the transactions: the list's end, the other members, the closing brace. */
function tailText(document: BudgetDocument): string {
  const { recurringTransactions, categories, settings } = toDocument(document);
  return (
    `],"recurringTransactions":${JSON.stringify(recurringTransactions)}` +
    `,"categories":${JSON.stringify(categories)}` +
    `,"settings":${JSON.stringify(settings)}}`
  );
}

/** The compact JSON text under which `document` is stored. */
export function storedBudgetText(document: BudgetDocument, known?: StoredBudgetText): string {
  return (known && fromKnown(document, known)) ?? JSON.stringify(toDocument(document));
}

/**
 * The text from `known` when the transactions are the known ones, the known
 * ones with entries appended, or the known ones with one entry replaced
 * (records compared by identity); undefined for any other change.
 */
function fromKnown(document: BudgetDocument, known: StoredBudgetText): string | undefined {
  const before = known.document.transactions;
  const after = document.transactions;
  const text = known.text;
  const knownTail = tailText(known.document);
  if (!text.startsWith(head) || !text.endsWith(knownTail) || text.length < head.length + knownTail.length) {
    return undefined;
  }
  const listEnd = text.length - knownTail.length;
  const tail = tailText(document);

  const shared = Math.min(before.length, after.length);
  let changed = -1;
  for (let i = 0; i < shared; i += 1) {
    if (before[i] === after[i]) continue;
    if (changed >= 0) return undefined;
    changed = i;
  }

  if (changed < 0) {
    if (after.length < before.length) return undefined;
    const added = after.slice(before.length).map((entry) => JSON.stringify(entry));
    if (added.length === 0) return text.slice(0, listEnd) + tail;
    return text.slice(0, listEnd) + (before.length > 0 ? "," : "") + added.join(",") + tail;
  }
  if (after.length !== before.length) return undefined;
  const record = JSON.stringify(before[changed]);
  const place = placeOf(text, listEnd, record);
  if (place === undefined) return undefined;
  return text.slice(0, place) + JSON.stringify(after[changed]) + text.slice(place + record.length, listEnd) + tail;
}

/**
 * Where `record`, the text of one transaction, stands in the transaction
 * list of `text` (which ends at `listEnd`), when it stands there once. A record's text begins with
 * `{"` and no string inside a record can hold an unescaped quote, so an
 * occurrence between list separators is a whole record; a record text found
 * twice could be either entry, and the caller then writes the whole text.
 */
function placeOf(text: string, listEnd: number, record: string): number | undefined {
  const at = text.indexOf(record, head.length);
  if (at < 0 || at + record.length > listEnd) return undefined;
  const again = text.indexOf(record, at + 1);
  if (again >= 0 && again < listEnd) return undefined;
  const before = text[at - 1];
  const after = text[at + record.length];
  if ((before !== "[" && before !== ",") || (after !== "," && after !== "]")) return undefined;
  return at;
}
