// The three entry types in the order and words the entry and category forms offer them.
import type { EntryType } from "@core";

export const entryTypeChoices: readonly { value: EntryType; label: string }[] = [
  { value: "expense", label: "Expense" },
  { value: "income", label: "Income" },
  { value: "savings", label: "Savings" },
];
