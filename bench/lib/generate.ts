// Pieces of the generated budgets that the TypeScript benches share.

import { entryTypes, type Category } from "@core";

/** A repeatable sequence of numbers in [0, 1) from `seed` (a linear congruential generator). */
export function seededRandom(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1_103_515_245 + 12_345) % 2_147_483_648;
    return state / 2_147_483_648;
  };
}

/**
 * `count` categories `cat-0`, `cat-1`, … whose types cycle income, expense,
 * savings; each expense category has a limit, every fourth one a rollover.
 */
export function benchCategories(count: number, name: (i: number) => string, icon?: string): Category[] {
  const categories: Category[] = [];
  for (let i = 0; i < count; i += 1) {
    const type = entryTypes[i % 3]!;
    categories.push({
      id: `cat-${i}`,
      name: name(i),
      type,
      color: "#336699",
      ...(icon === undefined ? {} : { icon }),
      ...(type === "expense" ? { budgetLimit: 100 + (i % 50) * 10, rollover: i % 4 === 0 } : {}),
    });
  }
  return categories;
}
