import { afterEach, describe, expect, it, vi } from "vitest";
import {
  addDays,
  addMonths,
  dayNumber,
  dayToDate,
  formatDateLabel,
  formatMonthLabel,
  isValidDate,
  maxDayNumber,
  minDayNumber,
  monthEnd,
  todayIso,
  weekdayOf,
} from "./dates";

describe("isValidDate", () => {
  it.each(["2024-02-29", "2000-02-29", "1900-01-01", "2199-12-31"])("accepts %s", (text) => {
    expect(isValidDate(text)).toBe(true);
  });

  it.each([
    "2023-02-29",
    "2100-02-29",
    "1900-02-29",
    "2024-04-31",
    "2024-13-01",
    "2024-00-10",
    "2024-01-00",
    "1899-12-31",
    "2200-01-01",
    "2024-1-05",
    "2024-01-05 ",
    "2024-01-05\n",
    "2024-01-05T00:00",
    "2024/01/05",
    "2a24-01-05",
    "2024-0x-05",
    "2024-01-+5",
    "20 4-01-05",
    "１９９９-01-05",
    "1800-01-01",
    "2024-01-05".slice(0, 9),
    20240105,
    null,
  ])("refuses %j", (text) => {
    expect(isValidDate(text)).toBe(false);
  });
});

describe("month arithmetic", () => {
  it.each([
    ["2024-11", 2, "2025-01"],
    ["2024-01", -1, "2023-12"],
    ["2024-05", 0, "2024-05"],
    ["2024-01", -13, "2022-12"],
  ])("addMonths(%s, %s) is %s", (month, n, result) => {
    expect(addMonths(month, n)).toBe(result);
  });

  it.each([
    ["2023-02", "2023-02-28"],
    ["2024-02", "2024-02-29"],
    ["2100-02", "2100-02-28"],
    ["2024-04", "2024-04-30"],
    ["2024-12", "2024-12-31"],
  ])("monthEnd(%s) is %s", (month, end) => {
    expect(monthEnd(month)).toBe(end);
  });
});

describe("day numbers", () => {
  it("matches the bounds and weekdays of the calendar", () => {
    expect(dayNumber("1970-01-01")).toBe(0);
    expect(dayNumber("1900-01-01")).toBe(minDayNumber);
    expect(dayNumber("2199-12-31")).toBe(maxDayNumber);
    expect(weekdayOf(minDayNumber)).toBe(1);
    expect(weekdayOf(maxDayNumber)).toBe(2);
    expect(weekdayOf(dayNumber("2024-06-15"))).toBe(6);
  });

  it("round-trips every day of the range and agrees with UTC dates", () => {
    for (let day = minDayNumber; day <= maxDayNumber; day += 1) {
      const date = dayToDate(day);
      if (dayNumber(date) !== day || !isValidDate(date)) throw new Error(`day ${day} gave ${date}`);
      if (day % 997 === 0) expect(date).toBe(new Date(day * 86_400_000).toISOString().slice(0, 10));
    }
  });

  it.each([
    ["2024-02-28", 1, "2024-02-29"],
    ["2024-03-01", -1, "2024-02-29"],
    ["2024-03-09", 1, "2024-03-10"], // spring forward in New York
    ["2024-03-10", 1, "2024-03-11"],
    ["2024-11-03", 1, "2024-11-04"], // fall back
    ["2024-12-31", 1, "2025-01-01"],
  ])("addDays(%s, %s) is %s", (date, n, result) => {
    expect(addDays(date, n)).toBe(result);
  });
});

describe("today and labels", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("reads today from the local calendar", () => {
    // Local times near midnight: the suite runs in New York, where the UTC
    // date differs from the local one for several hours each evening.
    const localJustAfterMidnight = new Date(2024, 2, 10, 0, 5);
    vi.useFakeTimers();
    vi.setSystemTime(localJustAfterMidnight);
    expect(todayIso()).toBe("2024-03-10");
    const localJustBeforeMidnight = new Date(2024, 10, 2, 23, 55);
    vi.setSystemTime(localJustBeforeMidnight);
    expect(todayIso()).toBe("2024-11-02");
  });

  it("gives the new local date just after midnight while UTC is still on the previous day", () => {
    const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
    const zone = env.TZ;
    env.TZ = "Pacific/Auckland"; // UTC+13 in March
    try {
      vi.useFakeTimers();
      vi.setSystemTime(new Date("2024-03-10T11:30:00Z"));
      expect(todayIso()).toBe("2024-03-11");
    } finally {
      if (zone === undefined) delete env.TZ;
      else env.TZ = zone;
    }
  });

  it.each([
    [formatDateLabel, "2025-03-05", false, "Mar 5"],
    [formatDateLabel, "2025-03-05", true, "Mar 5, 2025"],
    [formatMonthLabel, "2025-09", false, "September 2025"],
    [formatMonthLabel, "2025-09", true, "Sep 2025"],
    [formatMonthLabel, "1900-01", false, "January 1900"],
  ])("labels %#", (format, value, flag, label) => {
    expect(format(value, flag)).toBe(label);
  });

  it("writes every month's labels as the en-US formatter does", () => {
    const format = (options: Intl.DateTimeFormatOptions, date: Date) =>
      new Intl.DateTimeFormat("en-US", { ...options, timeZone: "UTC" }).format(date);
    for (let month = 1; month <= 12; month++) {
      for (const [year, day] of [[2025, 1], [1000, 9], [9999, 31]] as const) {
        const text = `${year}-${String(month).padStart(2, "0")}-${String(Math.min(day, 28)).padStart(2, "0")}`;
        const utc = new Date(Date.UTC(year, month - 1, Math.min(day, 28)));
        expect([formatMonthLabel(text.slice(0, 7)), formatMonthLabel(text.slice(0, 7), true), formatDateLabel(text), formatDateLabel(text, true)]).toEqual([
          format({ month: "long", year: "numeric" }, utc),
          format({ month: "short", year: "numeric" }, utc),
          format({ month: "short", day: "numeric" }, utc),
          format({ month: "short", day: "numeric", year: "numeric" }, utc),
        ]);
      }
    }
    // Years outside four digits still go to the formatter.
    expect(formatMonthLabel("0999-05")).toBe(format({ month: "long", year: "numeric" }, new Date(Date.UTC(999, 4, 1))));
  });

  it("keeps labels on their calendar day after the device changes its time zone", () => {
    const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
    const zone = env.TZ;
    expect(formatDateLabel("2025-03-05", true)).toBe("Mar 5, 2025");
    expect(formatMonthLabel("2025-03")).toBe("March 2025");
    try {
      for (const next of ["Pacific/Kiritimati", "Pacific/Pago_Pago", "Europe/London"]) {
        env.TZ = next;
        expect([next, formatDateLabel("2025-03-05", true), formatMonthLabel("2025-03"), formatDateLabel("2025-03-01")]).toEqual([
          next,
          "Mar 5, 2025",
          "March 2025",
          "Mar 1",
        ]);
      }
    } finally {
      if (zone === undefined) delete env.TZ;
      else env.TZ = zone;
    }
  });

  it("never throws on a malformed value", () => {
    expect(formatDateLabel("soon")).toBe("soon");
    expect(formatMonthLabel("2025-xx")).toBe("2025-xx");
    expect(formatDateLabel(undefined as unknown as string)).toBe("undefined");
  });
});
