import { describe, expect, it } from "vitest";
import { defaultCategoryList, type Category, type Transaction } from "@core";
import { categoryChanges, initialCategoryState, visibleControls, type CategoryFormState } from "./categoryForm";

const housing = defaultCategoryList().find((c) => c.id === "5") as Category;
const rolling: Category = { id: "r", name: "Fun", type: "expense", color: "#abcdef", budgetLimit: 50, rollover: true };
const tx = (date: string, category = "r") => ({ date, category }) as Transaction;

describe("category form state", () => {
  it.each<[Category | undefined, Category["type"] | undefined, Partial<CategoryFormState>]>([
    [undefined, undefined, { name: "", type: "expense", color: "#3478d4", limitText: "", rollover: false, rolloverFrom: "2025-03" }],
    [undefined, "savings", { type: "savings" }],
    [housing, "income", { name: "Housing", type: "expense", color: "#3478d4" }],
    [rolling, undefined, { limitText: "50.00", rollover: true, rolloverFrom: "2024-11" }],
    [{ ...rolling, rolloverFrom: "2025-01" }, undefined, { rolloverFrom: "2025-01" }],
    [{ ...rolling, rollover: false }, undefined, { rolloverFrom: "2025-03" }],
  ])("initial %#", (category, kind, expected) => {
    const state = initialCategoryState(category, kind, [tx("2025-02-01"), tx("2024-11-20"), tx("2024-01-01", "x")], "2025-03");
    expect(state).toMatchObject(expected);
  });

  it.each<[Partial<CategoryFormState>, { limit: boolean; rollover: boolean; month: boolean }]>([
    [{ type: "expense", limitText: "", rollover: true }, { limit: true, rollover: false, month: false }],
    [{ type: "expense", limitText: "  ", rollover: false }, { limit: true, rollover: true, month: false }],
    [{ type: "expense", limitText: "10", rollover: true }, { limit: true, rollover: true, month: true }],
    // The start month never shows without the limit and its checkbox.
    [{ type: "income", limitText: "10", rollover: true }, { limit: false, rollover: false, month: false }],
    [{ type: "savings", limitText: "", rollover: true }, { limit: false, rollover: false, month: false }],
  ])("visible controls %#", (over, expected) => {
    expect(visibleControls({ ...initialCategoryState(undefined, undefined, [], "2025-03"), ...over })).toEqual(expected);
  });
});

describe("category changes", () => {
  const state = (over: Partial<CategoryFormState>, category?: Category) => ({
    ...initialCategoryState(category, undefined, [], "2025-03"),
    ...over,
  });

  it("sends an untouched upper-case colour back unchanged, a changed one as picked", () => {
    expect(categoryChanges(state({}, housing), housing)).toEqual({
      type: "expense",
      name: "Housing",
      color: "#3478D4",
      budgetLimit: undefined,
      rollover: undefined,
      rolloverFrom: undefined,
    });
    expect(categoryChanges(state({ color: "#112233" }, housing), housing).color).toBe("#112233");
  });

  it.each<[Partial<CategoryFormState>, string]>([
    [{ name: "Pets", limitText: "12.345" }, "Use a number with up to two decimal places."],
    [{ name: "Pets", limitText: "0" }, "Enter an amount between 0.01 and 1,000,000,000."],
    [{ name: "   ", limitText: "abc" }, "Use a number with up to two decimal places."],
    [{ name: "   " }, "Name your category."],
  ])("refuses %j", (over, message) => {
    expect(() => categoryChanges(state(over), undefined)).toThrow(message);
  });

  it.each<[Partial<CategoryFormState>, object]>([
    [{ type: "income" }, { type: "income", budgetLimit: undefined, rollover: false, rolloverFrom: undefined }],
    [{ limitText: "" }, { budgetLimit: undefined, rollover: false, rolloverFrom: undefined }],
    [{ limitText: "   " }, { budgetLimit: undefined, rollover: false, rolloverFrom: undefined }],
    [{ limitText: " 75.5 ", rolloverFrom: "2025-02" }, { budgetLimit: 75.5, rollover: true, rolloverFrom: "2025-02" }],
    [{ rollover: false }, { budgetLimit: 50, rollover: false, rolloverFrom: undefined }],
  ])("limit and rollover of a rolling category %j", (over, expected) => {
    expect(categoryChanges(state(over, rolling), rolling)).toMatchObject(expected);
  });
});
