// The spending graph's fixed geometry: six category nodes per page at fixed
// places around the centre, each joined to it by a quadratic curve, sized by
// its share of the positive spending worked out in integer cents.
import { toCents } from "@core";
import type { CategorySpending } from "@core";
import { shareText } from "../dashboard/overview";

export const nodesPerPage = 6;

const twoPlaces = [
  [20, 50],
  [80, 50],
] as const;
const sixPlaces = [
  [22, 18],
  [78, 18],
  [17, 50],
  [83, 50],
  [22, 82],
  [78, 82],
] as const;

export interface GraphNode extends CategorySpending {
  x: number;
  y: number;
  /** Share of the positive spending, 0 to 1; 0 for a credit. */
  share: number;
  /** "Credit" below zero, else the share in whole percent. */
  label: string;
}

export function graphPageCount(rows: number): number {
  return Math.ceil(rows / nodesPerPage);
}

/** The place of node `index` on a page of `count` nodes, in percent of the box. */
export function nodePlace(index: number, count: number): readonly [number, number] {
  return (count <= 2 ? twoPlaces : sixPlaces)[index] as readonly [number, number];
}

export function graphNodes(breakdown: readonly CategorySpending[], page: number, positiveSpending: number): GraphNode[] {
  const rows = breakdown.slice(page * nodesPerPage, page * nodesPerPage + nodesPerPage);
  const total = toCents(positiveSpending);
  return rows.map((row, index) => {
    const [x, y] = nodePlace(index, rows.length);
    const cents = Math.max(0, toCents(row.amount));
    return { ...row, x, y, share: total > 0 ? cents / total : 0, label: shareText(row.amount, positiveSpending) };
  });
}

/** The curve from the centre to a node in the 100 by 100 drawing space. */
export function curvePath(x: number, y: number): string {
  return `M50 50 Q${(50 + x) / 2} ${y * 0.62 + 19} ${x} ${y}`;
}

export function strokeWidth(share: number): number {
  return 1 + 6 * share;
}

export function circleSize(share: number): number {
  return 30 + 36 * Math.sqrt(share);
}

/** The graph page holding a breakdown row. */
export function pageOf(index: number): number {
  return Math.floor(index / nodesPerPage);
}
