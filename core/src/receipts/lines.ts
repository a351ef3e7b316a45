// Cleaning receipt text into lines, and finding the receipt's date.

import { isValidDate } from "../dates";
import { pricePattern } from "./patterns";

/** A previous line at least this long takes no price from the next line. */
const joinLimit = 600;

const dashes = /[\u2212\u2010\u2011\u2012\u2013\u2014\uFE63\uFF0D]/g;
const lineBreaks = /\r\n|\r|\n/;
// Every run of white space becomes one space: spaces and tabs as printed,
// and also vertical tabs, form feeds, line separators and the like, which
// would otherwise let the price pattern backtrack for seconds on one line.
const blankRuns = /\s+/g;
// "TOTAL: 12.00" reads as "TOTAL 12.00": a colon after a letter goes when a
// price follows it.
const labelColon = /([A-Za-z]):[ ]*(?=[($\d-])/g;
const letter = /\p{L}/u;
const leadingStars = /^\*+ /;
// Lines that a lone price never belongs to: starred notes, and member,
// phone, authorisation, reference, sequence and address lines.
const noJoin = /^(?:\*+|.{0,10}\b(?:member|phone|auth|ref|seq|address)\b)/i;

function cleanLine(line: string): string {
  return line.trim().replace(blankRuns, " ").replace(labelColon, "$1 ");
}

function takesLonePrice(line: string): boolean {
  return line.length < joinLimit && letter.test(line) && !noJoin.test(line.replace(leadingStars, ""));
}

/**
 * The cleaned, non-empty lines of a receipt text. A price standing alone on
 * its line is joined to the line before when that line is a label waiting
 * for its price.
 */
export function splitReceiptLines(text: string): string[] {
  const lines: string[] = [];
  // Whether the last kept line holds a price of its own.
  let lastPriced = false;
  for (const raw of text.normalize("NFKC").replace(dashes, "-").split(lineBreaks)) {
    const line = cleanLine(raw);
    if (!line) continue;
    const price = pricePattern.exec(line);
    if (price && price.index === 0 && lines.length > 0 && !lastPriced) {
      const previous = lines[lines.length - 1]!;
      if (takesLonePrice(previous)) {
        lines[lines.length - 1] = `${previous} ${line}`;
        lastPriced = true;
        continue;
      }
    }
    lines.push(line);
    lastPriced = price !== null;
  }
  return lines;
}

const yearFirst = /\b((?:19|20|21)\d{2})[-/](\d{1,2})[-/](\d{1,2})\b/;
const monthFirst = /\b(\d{1,2})[/.\-](\d{1,2})[/.\-]((?:19|20|21)?\d{2})\b/;
const packed = /\b(0[1-9]|1[0-2])([0-2]\d|3[01])[-/](20\d{2})\b/;

/**
 * The receipt's date as "YYYY-MM-DD", or empty. Year-first dates win over
 * month-first ones, which win over the packed MMDD-YYYY form; a first
 * choice that is no real day gives no date rather than a later form.
 * Day-first dates (31/12/2024) give no date.
 */
export function findReceiptDate(text: string): string {
  let year: string;
  let month: string;
  let day: string;
  const a = yearFirst.exec(text);
  if (a) {
    [, year, month, day] = a as unknown as [string, string, string, string];
  } else {
    const b = monthFirst.exec(text);
    if (b) {
      [, month, day, year] = b as unknown as [string, string, string, string];
      if (year.length === 2) year = `20${year}`;
    } else {
      const c = packed.exec(text);
      if (!c) return "";
      [, month, day, year] = c as unknown as [string, string, string, string];
    }
  }
  const date = `${year}-${month.padStart(2, "0")}-${day.padStart(2, "0")}`;
  return isValidDate(date) ? date : "";
}
