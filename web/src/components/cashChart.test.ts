import { describe, expect, it } from "vitest";
import {
  areaPath,
  bubbleLeft,
  chartCut,
  chartPoints,
  chartScale,
  chartTicks,
  daysInMonth,
  focusIndex,
  pointerDay,
  scaleLabel,
  stepPath,
  yOf,
  type ChartEntry,
} from "./cashChart";

const e = (date: string, amount: number, type: ChartEntry["type"], refund?: boolean): ChartEntry => ({
  date,
  amount,
  type,
  refund,
});

describe("cut and month length", () => {
  it.each([
    ["2025-03", "2025-04-10", 31, 31], // past month: all actual
    ["2025-05", "2025-04-10", 31, 0], // future month: all forecast
    ["2025-04", "2025-04-10", 30, 10], // current month: today's day
  ])("month %s as of %s", (month, asOf, n, cut) => {
    expect(daysInMonth(month)).toBe(n);
    expect(chartCut(month, asOf, n)).toBe(cut);
  });

  it("labels February of a common year on days 1, 7, 14, 21, 28 and 31-day months on 31", () => {
    expect(daysInMonth("2023-02")).toBe(28);
    expect(chartTicks(daysInMonth("2023-02"))).toEqual([1, 7, 14, 21, 28]);
    expect(chartTicks(daysInMonth("2024-02"))).toEqual([1, 7, 14, 21, 29]);
    expect(chartTicks(daysInMonth("2025-01")).at(-1)).toBe(31);
  });
});

describe("points and paths", () => {
  it("steps the running available amount, with the shortest number texts", () => {
    // 30-day month: +26 on day 1, +103 on day 2: max 129, min 0.
    const points = chartPoints("2025-04", [e("2025-04-01", 26, "income"), e("2025-04-02", 103, "income")], "available");
    expect(points).toHaveLength(31);
    expect(points[0]).toEqual({ i: 0, value: 0, date: "2025-04-01" });
    expect(points[30]).toEqual({ i: 30, value: 129, date: "2025-04-30" });
    const scale = chartScale(points);
    expect(scale).toEqual({ min: 0, max: 129, span: 129, guides: [129, 86, 43, 0] });
    expect(stepPath(points, 0, 2, scale)).toBe("M0 146 H21.333333333333332V120 H42.666666666666664V17");
  });

  it("sums in cents, so many small amounts land exactly", () => {
    const entries = Array.from({ length: 10 }, () => e("2025-04-03", 0.1, "income"));
    expect(chartPoints("2025-04", entries, "available")[3].value).toBe(1);
  });

  it("past month: one actual path over the whole month, dot on the last day", () => {
    const points = chartPoints("2025-03", [e("2025-03-05", 100, "income"), e("2025-03-20", 40, "expense")], "available");
    const n = points.length - 1;
    const cut = chartCut("2025-03", "2025-04-10", n);
    expect(cut).toBe(n);
    expect(focusIndex(null, cut, n)).toBe(31);
    expect(points[31].value).toBe(60);
  });

  it("February of a common year: x as i / 28 * 640 (not i * 640 / 28), ending on the last day", () => {
    const points = chartPoints("2023-02", [e("2023-02-01", 10, "income"), e("2023-02-28", 5, "expense")], "available");
    expect(points).toHaveLength(29);
    expect(points[28].date).toBe("2023-02-28");
    const scale = chartScale(points);
    const path = stepPath(points, 0, 28, scale);
    expect(path.startsWith("M0 146 H22.857142857142854V17 H45.71428571428571V17")).toBe(true);
    expect(path.endsWith("H640V81.5")).toBe(true);
    expect(chartCut("2023-02", "2023-03-01", 28)).toBe(28);
  });

  it("future month: forecast starts at 0 on the left and focus falls back to day 1", () => {
    const points = chartPoints("2025-05", [e("2025-05-03", 50, "expense")], "available");
    const scale = chartScale(points);
    expect(scale.min).toBe(-50);
    expect(stepPath(points, 0, 1, scale)).toBe("M0 17 H20.64516129032258V17");
    expect(focusIndex(null, 0, 31)).toBe(1);
    expect(focusIndex(12, 0, 31)).toBe(12);
    expect(focusIndex(40, 0, 31)).toBe(31);
  });

  it("current month: rows and due occurrences together, actual through today", () => {
    const rows = [e("2025-04-01", 1000, "income"), e("2025-04-08", 200, "expense")];
    const future = [e("2025-04-15", 300, "expense"), e("2025-04-25", 100, "savings")];
    const points = chartPoints("2025-04", [...rows, ...future], "available");
    expect(points[10].value).toBe(800);
    expect(points[15].value).toBe(500);
    expect(points[30].value).toBe(400);
    const scale = chartScale(points);
    const forecast = stepPath(points, 10, 30, scale);
    expect(forecast.startsWith(`M${(10 / 30) * 640} ${yOf(800, scale)}`)).toBe(true);
  });

  it("all zeros: one $0 guide and the line on the bottom grid line", () => {
    const points = chartPoints("2025-04", [], "available");
    const scale = chartScale(points);
    expect(scale).toEqual({ min: 0, max: 0, span: 1, guides: [0] });
    expect(stepPath(points, 0, 2, scale)).toBe("M0 146 H21.333333333333332V146 H42.666666666666664V146");
    expect(scaleLabel(0, "USD")).toBe("$0");
  });

  it("negative dip: zero line above the bottom and the area closes on it", () => {
    const points = chartPoints(
      "2025-04",
      [e("2025-04-01", 300, "expense"), e("2025-04-02", 600, "income")],
      "available",
    );
    const scale = chartScale(points);
    expect(scale).toMatchObject({ min: -300, max: 300, span: 600 });
    expect(scale.guides).toEqual([300, 100, -100, -300]);
    expect(yOf(0, scale)).toBe(81.5);
    expect(areaPath(points, 2, scale)).toBe("M0 81.5 H21.333333333333332V146 H42.666666666666664V17 V81.5 H0 Z");
  });

  it("spending series: income and savings add nothing, a refund steps down", () => {
    const points = chartPoints(
      "2025-04",
      [
        e("2025-04-01", 2000, "income"),
        e("2025-04-02", 80, "expense"),
        e("2025-04-03", 500, "savings"),
        e("2025-04-04", 30, "expense", true),
      ],
      "spending",
    );
    expect(points.slice(0, 5).map((p) => p.value)).toEqual([0, 0, 80, 80, 50]);
    // In the available series the refund adds back.
    const available = chartPoints("2025-04", [e("2025-04-04", 30, "expense", true)], "available");
    expect(available[4].value).toBe(30);
  });
});

describe("inspecting", () => {
  it.each([
    [100, 100, 640, 30, 1], // very left edge: day 1
    [740, 100, 640, 30, 30], // right edge: day n
    [900, 100, 640, 30, 30], // past the edge
    [420, 100, 640, 30, 15],
  ])("pointer at %d over [%d, +%d] in a %d-day month chooses day %d", (x, left, width, n, day) => {
    expect(pointerDay(x, left, width, n)).toBe(day);
  });

  it("holds the bubble between 23% and 77%", () => {
    expect(bubbleLeft(1, 30)).toBe(23);
    expect(bubbleLeft(15, 30)).toBe(50);
    expect(bubbleLeft(30, 30)).toBe(77);
  });

  it("writes scale labels in compact currency", () => {
    expect(scaleLabel(1234, "USD")).toBe("$1.2K");
    expect(scaleLabel(-300, "USD")).toBe("-$300");
    expect(scaleLabel(2500000, "EUR")).toBe("€2.5M");
  });
});
