import { describe, expect, it } from "vitest";
import type { CategorySpending } from "@core";
import { circleSize, curvePath, graphNodes, graphPageCount, pageOf, strokeWidth } from "./graphNodes";

const rows = (amounts: number[]): CategorySpending[] => amounts.map((amount, i) => ({ id: `c${i}`, name: `C${i}`, amount }));

describe("graph nodes", () => {
  it("seven categories: six fixed places on the first page, one at (20, 50) on the second", () => {
    const breakdown = rows([70, 60, 50, 40, 30, 20, 10]);
    expect(graphPageCount(7)).toBe(2);
    expect(graphNodes(breakdown, 0, 280).map((n) => [n.x, n.y])).toEqual([
      [22, 18],
      [78, 18],
      [17, 50],
      [83, 50],
      [22, 82],
      [78, 82],
    ]);
    expect(graphNodes(breakdown, 1, 280).map((n) => [n.id, n.x, n.y])).toEqual([["c6", 20, 50]]);
    expect(graphNodes(rows([5, 3]), 0, 8).map((n) => [n.x, n.y])).toEqual([
      [20, 50],
      [80, 50],
    ]);
    expect([pageOf(5), pageOf(6)]).toEqual([0, 1]);
  });

  it("shares come from cents; a credit has share 0 and reads Credit", () => {
    const nodes = graphNodes(rows([0.1, 0.2, -5]), 0, 0.3);
    expect(nodes.map((n) => [n.share, n.label])).toEqual([
      [1 / 3, "33%"],
      [2 / 3, "67%"],
      [0, "Credit"],
    ]);
    expect(graphNodes(rows([0, -1]), 0, 0).map((n) => [n.share, n.label])).toEqual([
      [0, "0%"],
      [0, "Credit"],
    ]);
    expect([circleSize(0), circleSize(1), strokeWidth(0), strokeWidth(0.5)]).toEqual([30, 66, 1, 4]);
  });

  it.each([
    [22, 18, "M50 50 Q36 30.16 22 18"],
    [78, 18, "M50 50 Q64 30.16 78 18"],
    [17, 50, "M50 50 Q33.5 50 17 50"],
    [83, 50, "M50 50 Q66.5 50 83 50"],
    [22, 82, "M50 50 Q36 69.84 22 82"],
    [20, 50, "M50 50 Q35 50 20 50"],
  ])("path to (%i, %i)", (x, y, path) => {
    expect(curvePath(x, y)).toBe(path);
  });
});
