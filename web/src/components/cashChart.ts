// Geometry of the month's cash chart: the running total day by day, its
// scale, the stepped path strings and the inspected day. Everything here is
// pure so the component only binds the results.
import { fromCents, toCents, monthEnd } from "@core";

export type ChartSeries = "available" | "spending";

/** The part of an entry that the chart adds up. */
export interface ChartEntry {
  date: string;
  amount: number;
  type: "income" | "expense" | "savings";
  refund?: boolean;
}

export interface ChartPoint {
  i: number;
  value: number;
  date: string;
}

export interface ChartScale {
  min: number;
  max: number;
  span: number;
  guides: number[];
}

/** Drawing units: the SVG view box is 640 by 160. */
export const chartWidth = 640;
export const chartHeight = 160;
const top = 17;
const bottom = 146;
const band = bottom - top;

/** Number of days of a month "YYYY-MM" (28 to 31). */
export function daysInMonth(month: string): number {
  return Number(monthEnd(month).slice(8, 10));
}

/**
 * The last day that counts as actual: asOf's day when it lies in the month,
 * every day for an earlier month, none for a later one.
 */
export function chartCut(month: string, asOf: string, n: number): number {
  const asOfMonth = asOf.slice(0, 7);
  if (asOfMonth === month) return Number(asOf.slice(8, 10));
  return month < asOfMonth ? n : 0;
}

/** How much one entry moves the line of a series: +1, −1 or 0. */
export function seriesWeight(entry: ChartEntry, series: ChartSeries): number {
  let weight: number;
  if (series === "available") weight = entry.type === "income" ? 1 : -1;
  else weight = entry.type === "expense" ? 1 : 0;
  return entry.refund ? -weight : weight;
}

/** The n + 1 running-total points (index 0 stays at 0) of one month. */
export function chartPoints(
  month: string,
  entries: Iterable<ChartEntry>,
  series: ChartSeries,
): ChartPoint[] {
  const n = daysInMonth(month);
  const counters = new Array<number>(n + 1).fill(0);
  for (const entry of entries) {
    const day = Number(entry.date.slice(8, 10));
    if (day < 1 || day > n) continue;
    const weight = seriesWeight(entry, series);
    if (weight !== 0) counters[day] += toCents(entry.amount) * weight;
  }
  const points: ChartPoint[] = [];
  let running = 0;
  for (let i = 0; i <= n; i++) {
    running += counters[i];
    const day = String(Math.max(1, i)).padStart(2, "0");
    points.push({ i, value: fromCents(running), date: `${month}-${day}` });
  }
  return points;
}

/** Bounds of the scale (always including 0) and the labelled guide values. */
export function chartScale(points: readonly ChartPoint[]): ChartScale {
  let min = 0;
  let max = 0;
  for (const p of points) {
    if (p.value < min) min = p.value;
    if (p.value > max) max = p.value;
  }
  const span = max - min || 1;
  const guides = max === min ? [0] : [max, max - span / 3, min + span / 3, min];
  return { min, max, span, guides };
}

export function xOf(i: number, n: number): number {
  return (i / n) * chartWidth;
}

export function yOf(value: number, scale: Pick<ChartScale, "min" | "span">): number {
  return bottom - ((value - scale.min) / scale.span) * band;
}

/**
 * The stepped path through points a to b: level until a day's position, then
 * a jump to that day's total. Numbers use their shortest round-trip text.
 */
export function stepPath(
  points: readonly ChartPoint[],
  a: number,
  b: number,
  scale: Pick<ChartScale, "min" | "span">,
): string {
  const n = points.length - 1;
  const parts: string[] = [];
  for (let i = a; i <= b; i++) {
    const x = xOf(i, n);
    const y = yOf(points[i].value, scale);
    parts.push(i === a ? `M${x} ${y}` : `H${x}V${y}`);
  }
  return parts.join(" ");
}

/** The actual line closed down to the zero line, for the washed area. */
export function areaPath(
  points: readonly ChartPoint[],
  cut: number,
  scale: Pick<ChartScale, "min" | "span">,
): string {
  return `${stepPath(points, 0, cut, scale)} V${yOf(0, scale)} H0 Z`;
}

/** Day indices labelled on the axis. */
export function chartTicks(n: number): number[] {
  return [1, 7, 14, 21, n];
}

/** The point the dot and bubble describe. */
export function focusIndex(inspected: number | null, cut: number, n: number): number {
  if (inspected !== null) return Math.min(inspected, n);
  return cut === 0 ? 1 : cut;
}

/** The day under a pointer at clientX over a drawing spanning left..left+width. */
export function pointerDay(clientX: number, left: number, width: number, n: number): number {
  const ratio = width > 0 ? (clientX - left) / width : 0;
  return Math.min(n, Math.max(1, Math.round(ratio * n)));
}

/** The bubble's centre across, in percent, held clear of both edges. */
export function bubbleLeft(i: number, n: number): number {
  return Math.min(77, Math.max(23, (i / n) * 100));
}

const scaleFormats = new Map<string, Intl.NumberFormat>();

/** A scale label: compact en-US currency with at most one fraction digit. */
export function scaleLabel(value: number, currency: string): string {
  let format = scaleFormats.get(currency);
  if (!format) {
    format = new Intl.NumberFormat("en-US", {
      style: "currency",
      currency,
      notation: "compact",
      minimumFractionDigits: 0,
      maximumFractionDigits: 1,
    });
    scaleFormats.set(currency, format);
  }
  return format.format(value);
}
