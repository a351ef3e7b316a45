// Calendar helpers. Dates travel as "YYYY-MM-DD" text and months as
// "YYYY-MM"; comparing such texts character by character orders them in time.
// Day arithmetic runs on day numbers of the plain (proleptic Gregorian)
// calendar, so no time zone or daylight-saving change can move a date. Only
// today's date and the labels come from the local calendar.

export const msPerDay = 86_400_000;
export const minDate = "1900-01-01";
export const maxDate = "2199-12-31";
/** Day number of 1900-01-01, a Monday. */
export const minDayNumber = -25_567;
/** Day number of 2199-12-31, a Tuesday. */
export const maxDayNumber = 84_005;

export function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

/** Number of days of a month (1 to 12) of a year. */
export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

/** A local date value of a date text, at local midnight (may be invalid). */
export function parseLocalDate(value: string | Date): Date {
  if (value instanceof Date) return value;
  const parts = value.split("T")[0]!.split("-");
  if (parts.length < 3 || parts[0] === "" || Number.isNaN(Number(parts[0]))) return new Date(value);
  const year = Number(parts[0]);
  const month = parts[1] === "" ? NaN : Number(parts[1]);
  const day = parts[2] === "" ? NaN : Number(parts[2]);
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, month - 1, day);
  date.setHours(0, 0, 0, 0);
  return date;
}

/** The date text of a local date value's calendar fields. */
export function formatLocalDate(date: Date): string {
  const month = String(date.getMonth() + 1).padStart(2, "0");
  const day = String(date.getDate()).padStart(2, "0");
  return `${date.getFullYear()}-${month}-${day}`;
}

/** Today's date in the local time zone. */
export function todayIso(): string {
  return formatLocalDate(new Date());
}

/** True for a real calendar day from 1900-01-01 to 2199-12-31 written as YYYY-MM-DD. */
export function isValidDate(text: unknown): text is string {
  return calendarMonthIndex(text) >= 0;
}

/**
 * year × 12 + (month − 1) of a date that `isValidDate` accepts, or −1 for
 * anything else. Read by character codes: every stored entry's date passes
 * here at load, so no pattern match and no slices.
 */
export function calendarMonthIndex(text: unknown): number {
  if (typeof text !== "string" || text.length !== 10) return -1;
  if (text.charCodeAt(4) !== dash || text.charCodeAt(7) !== dash) return -1;
  const year = digitAt(text, 0) * 1000 + digitAt(text, 1) * 100 + digitAt(text, 2) * 10 + digitAt(text, 3);
  const month = digitAt(text, 5) * 10 + digitAt(text, 6);
  const day = digitAt(text, 8) * 10 + digitAt(text, 9);
  // A non-digit reads as NaN, which fails every comparison below.
  if (!(year >= 1900 && year <= 2199)) return -1;
  if (!(month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month))) return -1;
  return year * 12 + month - 1;
}

const dash = 45;

/** The digit at `index`, or NaN when the character there is no ASCII digit. */
function digitAt(text: string, index: number): number {
  const code = text.charCodeAt(index) - 48;
  return code >= 0 && code <= 9 ? code : NaN;
}

/** True for a month "YYYY-MM" whose first day is a valid date. */
export function isValidMonth(text: unknown): text is string {
  return typeof text === "string" && isValidDate(`${text}-01`);
}

function pad(value: number, width: number): string {
  const text = String(Math.abs(value)).padStart(width, "0");
  return value < 0 ? `-${text}` : text;
}

/** A month moved by n calendar months (the year rolls over both ways). */
export function addMonths(month: string, n: number): string {
  const index = Number(month.slice(0, 4)) * 12 + Number(month.slice(5, 7)) - 1 + n;
  const year = Math.floor(index / 12);
  return `${pad(year, 4)}-${pad(index - year * 12 + 1, 2)}`;
}

/** The date of a month's last day. */
export function monthEnd(month: string): string {
  const year = Number(month.slice(0, 4));
  const m = Number(month.slice(5, 7));
  return `${month.slice(0, 7)}-${pad(daysInMonth(year, m), 2)}`;
}

// Day numbers: days since 1970-01-01 on the proleptic Gregorian calendar,
// computed with integer arithmetic (era of 400 years, March-based years).

/** Day number of a calendar day given as numbers. */
export function civilToDay(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const mp = (month + 9) % 12;
  const doy = Math.floor((153 * mp + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146_097 + doe - 719_468;
}

/** Year, month (1 to 12) and day of the month of a day number. */
export function dayToCivil(dayNum: number): { year: number; month: number; day: number } {
  const z = dayNum + 719_468;
  const era = Math.floor(z / 146_097);
  const doe = z - era * 146_097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36_524) - Math.floor(doe / 146_096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const day = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const month = mp < 10 ? mp + 3 : mp - 9;
  const year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return { year, month, day };
}

/** The date read as midnight UTC, in whole days since 1970-01-01. */
export function dayNumber(date: string): number {
  return civilToDay(Number(date.slice(0, 4)), Number(date.slice(5, 7)), Number(date.slice(8, 10)));
}

/** The UTC calendar date of a day number, as YYYY-MM-DD. */
export function dayToDate(dayNum: number): string {
  const { year, month, day } = dayToCivil(dayNum);
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}`;
}

/** Weekday of a day number: 0 Sunday to 6 Saturday (1970-01-01 was a Thursday). */
export function weekdayOf(dayNum: number): number {
  return (((dayNum + 4) % 7) + 7) % 7;
}

/** A date moved by n days (negative allowed). */
export function addDays(date: string, n: number): string {
  return dayToDate(dayNumber(date) + n);
}

const labelFormats = new Map<string, Intl.DateTimeFormat>();

// A formatter fixes its time zone when it is made, while a local date value
// follows the zone of the moment. Labels therefore carry the local calendar
// fields over to a UTC date and format that in UTC: the same fields show
// whatever zone the device had when the formatter was made.
function labelFormat(key: string, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  let format = labelFormats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", { ...options, timeZone: "UTC" });
    labelFormats.set(key, format);
  }
  return format;
}

// The labels' month names in en-US, the only locale labels are shown in.
const longMonths = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

/**
 * The four labels of a four-digit year written from the calendar fields, as
 * the en-US formatter writes them: making that formatter loads the platform's
 * locale data, which the first drawn month label would otherwise wait for.
 * Other years go to the formatter.
 */
function writtenLabel(value: Date, key: string): string | undefined {
  const year = value.getFullYear();
  if (year < 1000 || year > 9999) return undefined;
  const long = longMonths[value.getMonth()]!;
  const short = long.slice(0, 3);
  switch (key) {
    case "month-long":
      return `${long} ${year}`;
    case "month-short":
      return `${short} ${year}`;
    case "date":
      return `${short} ${value.getDate()}`;
    case "date-year":
      return `${short} ${value.getDate()}, ${year}`;
    default:
      return undefined;
  }
}

function formatLabel(value: Date, key: string, options: Intl.DateTimeFormatOptions, fallback: string): string {
  if (Number.isNaN(value.getTime())) return fallback;
  const written = writtenLabel(value, key);
  if (written !== undefined) return written;
  try {
    const fields = new Date(0);
    fields.setUTCFullYear(value.getFullYear(), value.getMonth(), value.getDate());
    return labelFormat(key, options).format(fields);
  } catch {
    return fallback;
  }
}

/** "March 2025", or "Mar 2025" when short. A malformed month gives back its text. */
export function formatMonthLabel(month: string, short = false): string {
  try {
    return formatLabel(
      parseLocalDate(`${month}-01`),
      short ? "month-short" : "month-long",
      { month: short ? "short" : "long", year: "numeric" },
      String(month),
    );
  } catch {
    return String(month);
  }
}

/** "Mar 5", or "Mar 5, 2025" with the year. A malformed date gives back its text. */
export function formatDateLabel(date: string, withYear = false): string {
  try {
    return formatLabel(
      parseLocalDate(date),
      withYear ? "date-year" : "date",
      withYear ? { month: "short", day: "numeric", year: "numeric" } : { month: "short", day: "numeric" },
      String(date),
    );
  } catch {
    return String(date);
  }
}
