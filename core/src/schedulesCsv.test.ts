import { describe, expect, it } from "vitest";
import type { RecurringTransaction } from "./records";
import { readSchedulesCsv, schedulesCsvColumns, writeSchedulesCsv } from "./schedulesCsv";

const header = schedulesCsvColumns.join(",");

const rent: RecurringTransaction = {
  id: "r1",
  type: "expense",
  amount: 1200,
  category: "5",
  description: "Rent",
  frequency: "monthly",
  startDate: "2026-01-01",
};

const rows = (...lines: string[]): string => [header, ...lines].join("\r\n");

describe("writeSchedulesCsv", () => {
  it("gives an empty text for no schedules, and writes defaults, names and custom days", () => {
    expect(writeSchedulesCsv([])).toBe("");
    const text = writeSchedulesCsv(
      [
        rent,
        {
          ...rent,
          id: "r2",
          category: "gone",
          description: "=cmd",
          frequency: "custom",
          paused: true,
          weekendAdjustment: "next",
          customFrequency: { type: "weekly", weekdays: [1, 3, 5] },
        },
        { ...rent, id: "r3", frequency: "custom", endDate: "2026-12-31", customFrequency: { type: "interval", intervalDays: 10 } },
      ],
      new Map([["5", "Housing"]]),
    );
    expect(text).toBe(
      rows(
        "r1,expense,1200,Housing,Rent,monthly,2026-01-01,,,none,false,,[],[],",
        `r2,expense,1200,gone,"'=cmd",custom,2026-01-01,,,next,true,weekly,"[1,3,5]",[],`,
        "r3,expense,1200,Housing,Rent,custom,2026-01-01,2026-12-31,,none,false,interval,[],[],10",
      ),
    );
  });
});

describe("readSchedulesCsv", () => {
  it("reads back what the writer wrote", () => {
    const written: RecurringTransaction[] = [
      { ...rent, weekendAdjustment: "none", paused: false },
      {
        ...rent,
        id: "r2",
        description: "-guarded",
        frequency: "custom",
        lastGenerated: "2026-02-01",
        weekendAdjustment: "previous",
        paused: true,
        customFrequency: { type: "monthly", monthDays: [-1, 15] },
      },
    ];
    expect(readSchedulesCsv(writeSchedulesCsv(written))).toEqual(written);
  });

  it("reads an empty id as recurring-…, the column names weekdays and monthDays, and ignores custom columns of other frequencies", () => {
    const read = readSchedulesCsv(
      rows(
        ",expense,5,Food,,custom,2026-01-01,,,,,weekdays,\"[1,3]\",,",
        "x,income,5,Pay,,monthly,2026-01-01,,,,,interval,oops,oops,0",
      ),
    );
    expect(read[0]!.id).toMatch(/^recurring-[0-9a-f-]{36}$/);
    expect(read[0]).toMatchObject({ category: "Food", weekendAdjustment: "none", paused: false, customFrequency: { type: "weekly", weekdays: [1, 3] } });
    expect(read[1]).not.toHaveProperty("customFrequency");
  });

  it.each([
    ["an interval without days", "x,expense,5,Food,,custom,2026-01-01,,,,,interval,[],[],", /^Schedule row 2 \u2014 customFrequency\.intervalDays \u2014 /],
    ["a hexadecimal interval", "x,expense,5,Food,,custom,2026-01-01,,,,,interval,[],[],0x10", /^Schedule row 2 \u2014 customFrequency\.intervalDays \u2014 /],
    ["an interval with an exponent", "x,expense,5,Food,,custom,2026-01-01,,,,,interval,[],[],1e1", /^Schedule row 2 \u2014 customFrequency\.intervalDays \u2014 /],
    ["an inherited name as custom type", "x,expense,5,Food,,custom,2026-01-01,,,,,constructor,[1],[1],1", /^Schedule row 2 \u2014 customFrequency\.type \u2014 /],
    ["a capital type", "x,Expense,5,Food,,monthly,2026-01-01,,,,,,,,", /^Schedule row 2 \u2014 type \u2014 /],
    ["a category of spaces", "x,expense,5,   ,,monthly,2026-01-01,,,,,,,,", /^Schedule row 2 \u2014 category \u2014 /],
    ["an end before the start", "x,expense,5,Food,,monthly,2026-01-01,2025-01-01,,,,,,,", "Schedule row 2 \u2014 End date must be on or after the first date."],
    ["a bad switch", "x,expense,5,Food,,monthly,2026-01-01,,,,no,,,,", "Schedule row 2 \u2014 Use true or false for a switch."],
    ["bad weekday JSON", 'x,expense,5,Food,,custom,2026-01-01,,,,,weekly,"[1,",[],', /^Schedule row 2 \u2014 .*JSON/],
    ["a short row", "x,expense,5", "Schedule CSV \u2014 Too few fields: expected 15 fields but parsed 3"],
  ])("refuses the whole file for %s", (_name, line, message) => {
    expect(() => readSchedulesCsv(rows(line))).toThrow(message);
  });

  it("names the first bad row by its number in the file", () => {
    const good = "x,expense,5,Food,,monthly,2026-01-01,,,,,,,,";
    const text = rows(good, good.replace("x,", "y,"), good.replace("x,", "z,").replace(",5,", ",5.555,"));
    expect(() => readSchedulesCsv(text)).toThrow("Schedule row 4 \u2014 Use a number with up to two decimal places.");
  });
});
