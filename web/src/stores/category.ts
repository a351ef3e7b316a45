// The category store: reads the budget's categories and changes them only by
// committing a new document through the budget store. It owns the rules that
// keep categories usable: unique names within a type, no type change while in
// use, no deletion while entries or schedules refer to a category.
import { defineStore } from "pinia";
import { computed } from "vue";
import { categoryInUse, categoryNameTaken, categorySchema, newId } from "@core";
import type { Category, EntryType } from "@core";
import { useBudgetStore } from "./budget";

export const duplicateCategoryMessage = "That category already exists.";
export const typeInUseMessage = "A category in use cannot change type.";
export const deleteInUseMessage = "Move the entries and schedules in this category before deleting it.";

type Changes<T> = { [K in keyof T]?: T[K] | undefined };

export const useCategoryStore = defineStore("category", () => {
  const budget = useBudgetStore();

  const categories = computed(() => budget.data.categories);
  // Each category id with its name, made once per categories list, for the
  // CSV exports and the Transactions page's search texts.
  const categoryNames = computed(() => new Map(categories.value.map((c) => [c.id, c.name])));

  function ofType(type: EntryType): Category[] {
    return budget.data.categories.filter((c) => c.type === type);
  }

  function used(id: string): boolean {
    return categoryInUse(budget.data, id);
  }

  function getCategoryById(id: string): Category | undefined {
    return budget.data.categories.find((c) => c.id === id);
  }

  const incomeCategories = computed(() => ofType("income"));
  const expenseCategories = computed(() => ofType("expense"));
  const regularExpenseCategories = computed(() => expenseCategories.value);
  const savingsCategories = computed(() => ofType("savings"));

  function save(input: unknown): Category {
    const category = categorySchema.parse(input) as Category;
    const doc = budget.data;
    if (categoryNameTaken(doc.categories, category)) throw new Error(duplicateCategoryMessage);
    const index = doc.categories.findIndex((c) => c.id === category.id);
    const existing = index >= 0 ? doc.categories[index] : undefined;
    if (existing && existing.type !== category.type && used(category.id)) throw new Error(typeInUseMessage);
    const list = doc.categories.slice();
    if (index >= 0) list[index] = category;
    else list.push(category);
    budget.commit({ ...doc, categories: list });
    return category;
  }

  function addCategory(input: Changes<Category>): Category {
    return save({ ...input, id: newId() });
  }

  function updateCategory(id: string, changes: Changes<Category>): Category | undefined {
    const existing = getCategoryById(id);
    if (!existing) return undefined;
    return save({ ...existing, ...changes, id: existing.id });
  }

  function deleteCategory(id: string): void {
    if (used(id)) throw new Error(deleteInUseMessage);
    const doc = budget.data;
    budget.commit({ ...doc, categories: doc.categories.filter((c) => c.id !== id) });
  }

  return {
    categories,
    categoryNames,
    ofType,
    used,
    getCategoryById,
    incomeCategories,
    expenseCategories,
    regularExpenseCategories,
    savingsCategories,
    addCategory,
    updateCategory,
    deleteCategory,
    loadFromLocalStorage: budget.loadFromLocalStorage,
  };
});
