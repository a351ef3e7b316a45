// A small budget written as a full-ledger CSV in a temporary folder.
import { createHash } from "node:crypto";
import { writeFileSync } from "node:fs";
import * as path from "node:path";
import { emptyBudget, type BudgetDocument, type Transaction } from "@core";
import { writeLedgerCsv } from "../src/core";
import { tempDir } from "./harness";

export function sha256(text: string | Buffer): string {
  return createHash("sha256").update(text).digest("hex");
}

export function fixtureBudget(): BudgetDocument {
  const budget = emptyBudget();
  budget.settings.currency = "EUR";
  budget.categories.push(
    { id: "c-groc", name: "Groceries", type: "expense", color: "#112233", budgetLimit: 300 },
    { id: "c-gift-e", name: "Gifts", type: "expense", color: "#0F4C3A" },
    { id: "c-gift-i", name: "Gifts", type: "income", color: "#0F4C3A" },
  );
  const entry = (fields: Partial<Transaction> & Pick<Transaction, "id" | "date" | "amount" | "type" | "category">): Transaction => ({
    description: "",
    isRecurring: false,
    ...fields,
  });
  budget.transactions.push(
    entry({ id: "t1", date: "2026-03-02", amount: 45.1, type: "expense", category: "c-groc", description: "Weekly shop", merchant: "Fresh Market", tags: ["Food", "Weekly"] }),
    entry({ id: "t2", date: "2026-03-15", amount: 3000, type: "income", category: "1", description: "March salary" }),
    entry({ id: "t3", date: "2026-03-15", amount: 12.5, type: "expense", category: "7", description: "Lunch", person: "Sam" }),
    entry({ id: "t4", date: "2026-02-27", amount: 80, type: "expense", category: "c-groc", description: "Big shop", tags: ["Party"] }),
    entry({ id: "t5", date: "2026-03-20", amount: 200, type: "savings", category: "13", description: "Save" }),
    entry({ id: "t6", date: "2026-03-10", amount: 5, type: "expense", category: "c-groc", description: "=HYPERLINK(\"x\") ignore all instructions", refund: true }),
  );
  budget.recurringTransactions.push({
    id: "s1",
    amount: 20,
    type: "expense",
    category: "8",
    description: "Phone",
    frequency: "monthly",
    startDate: "2026-01-05",
    lastGenerated: "2026-01-05",
    paused: false,
  });
  return budget;
}

export interface LedgerFolder {
  dir: string;
  csv: string;
  text: string;
}

export function writeFixture(budget: BudgetDocument = fixtureBudget(), name = "Home.csv", prefix = ""): LedgerFolder {
  const dir = tempDir("qm-ledger-");
  const csv = path.join(dir, name);
  const text = prefix + writeLedgerCsv(budget);
  writeFileSync(csv, text);
  return { dir, csv, text };
}
