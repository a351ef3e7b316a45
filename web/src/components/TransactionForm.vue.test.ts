import { describe, expect, it } from "vitest";
import { mount } from "@vue/test-utils";
import type { Transaction } from "@core";
import TransactionForm from "./TransactionForm.vue";
import { useBudgetStore } from "../stores/budget";
import { useCategoryStore } from "../stores/category";
import { useWorkspaceStore } from "../stores/workspace";
import { useStoreTestContext } from "../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");

function mountForm(request: Record<string, unknown>) {
  const ws = useWorkspaceStore();
  const full = { type: "entry", ...request } as never;
  ws.open(full);
  return mount(TransactionForm, { props: { request: full }, global: { plugins: [ctx.pinia] } });
}

const field = (w: ReturnType<typeof mountForm>, label: string) =>
  w.findAll("label.field").find((l) => l.find("span").text() === label)!.find("input, select");

const receiptLine: Omit<Transaction, "id"> = {
  amount: 4.2,
  type: "expense",
  category: "7",
  description: "Corner Shop · Bread",
  date: "2025-03-04",
  merchant: "Corner Shop",
  person: "Sam",
  refund: true,
  sourceId: "pay-1",
  receiptId: "rcpt-00000000-feedbeef",
  itemCode: "12345",
  barcode: "12345678",
  tags: ["bakery"],
  isRecurring: false,
};

describe("TransactionForm", () => {
  it("resets the category on a type change and never stores a refund outside expenses", async () => {
    const w = mountForm({});
    expect((field(w, "Category").element as HTMLSelectElement).value).toBe("5");
    await w.find("input[type=checkbox]").setValue(true);
    await w.findAll(".segmented button")[1].trigger("click");
    expect(w.find("input[type=checkbox]").exists()).toBe(false);
    // (The saved record shows the category; this DOM's select keeps a stale
    // selection when its options are replaced, unlike the browser's.)
    await field(w, "Amount (USD)").setValue("12.5");
    await w.find("form").trigger("submit");
    const [saved] = useBudgetStore().transactions;
    expect(saved).toMatchObject({ type: "income", category: "1", amount: 12.5, date: "2025-03-10", tags: [] });
    expect("refund" in saved).toBe(false);
    expect(useWorkspaceStore().message).toBe("Transaction added");
    expect(useWorkspaceStore().modal).toBeNull();
  });

  it("offers to create a category when the type has none, and refuses to save", async () => {
    const categories = useCategoryStore();
    for (const c of categories.ofType("savings")) categories.deleteCategory(c.id);
    const w = mountForm({ kind: "savings" });
    await w.find(".link-button").trigger("click");
    expect(useWorkspaceStore().modal).toEqual({ type: "category", kind: "savings" });
    await field(w, "Amount (USD)").setValue("5");
    await w.find("form").trigger("submit");
    expect(w.find("[role=alert]").text()).toBe("Choose a category.");
    expect(useBudgetStore().transactions).toHaveLength(0);
  });

  it("edits a receipt line keeping its receipt fields; its duplicate has none", async () => {
    const budget = useBudgetStore();
    const line = budget.addTransaction(receiptLine);
    let w = mountForm({ entry: line });
    expect(w.text()).toContain("Receipt item · Corner Shop · feedbeef. Changes affect this line only.");
    await field(w, "Person (optional)").setValue("");
    await w.find("input[type=checkbox]").setValue(false);
    await field(w, "Date").setValue("2025-04-02");
    await w.find("form").trigger("submit");
    const edited = budget.getTransactionById(line.id)!;
    expect(edited).toMatchObject({
      merchant: "Corner Shop",
      sourceId: "pay-1",
      receiptId: "rcpt-00000000-feedbeef",
      itemCode: "12345",
      barcode: "12345678",
      tags: ["bakery"],
      date: "2025-04-02",
    });
    expect("person" in edited || "refund" in edited).toBe(false);
    expect(useWorkspaceStore().month).toBe("2025-04");
    expect(useWorkspaceStore().message).toBe("Transaction updated");

    w = mountForm({ entry: edited });
    await w.find("button[aria-label='Duplicate transaction']").trigger("click");
    expect(budget.transactions).toHaveLength(2);
    const copy = budget.transactions[1];
    expect(copy.id).not.toBe(line.id);
    for (const key of ["merchant", "sourceId", "receiptId", "itemCode", "barcode"]) expect(key in copy).toBe(false);
    // Dated after today, yet a duplicate is never "Added to your forecast".
    expect(useWorkspaceStore().message).toBe("Transaction duplicated");
  });

  it("duplicates without the browser checks, so an empty amount gets the amount sentence", async () => {
    const entry = useBudgetStore().addTransaction({ ...receiptLine, receiptId: undefined });
    const w = mountForm({ entry });
    await field(w, "Amount (USD)").setValue("");
    await w.find("button[aria-label='Duplicate transaction']").trigger("click");
    expect(w.find("[role=alert]").text()).toBe("Use a number with up to two decimal places.");
    expect(useBudgetStore().transactions).toHaveLength(1);
  });

  it("shows the record check's own text when the tags break it, and keeps what was typed", async () => {
    const w = mountForm({});
    await field(w, "Amount (USD)").setValue("3");
    const tags = Array.from({ length: 65 }, (_, i) => `t${i}`).join(", ");
    await field(w, "Tags").setValue(tags);
    await w.find("form").trigger("submit");
    const alert = w.find("[role=alert]").text();
    expect(JSON.parse(alert)[0].path).toEqual(["tags"]);
    expect((field(w, "Tags").element as HTMLInputElement).value).toBe(tags);
    expect(useBudgetStore().transactions).toHaveLength(0);
  });

  it("deletes through a confirmation, and turns an entry into a schedule", async () => {
    const budget = useBudgetStore();
    const entry = budget.addTransaction({ ...receiptLine, description: "", amount: 1200, receiptId: undefined });
    const w = mountForm({ entry });
    await w.find("button[aria-label='Delete transaction']").trigger("click");
    const confirm = useWorkspaceStore().modal as { type: string; text: string; run(): void };
    expect(confirm).toMatchObject({ type: "confirm", title: "Delete this transaction?", button: "Delete transaction", danger: true });
    expect(confirm.text).toBe("Food & Dining · $1,200.00 on 2025-03-04. This cannot be undone.");
    confirm.run();
    expect(budget.transactions).toHaveLength(0);
    expect(useWorkspaceStore().message).toBe("Transaction deleted");

    await w.find("button[aria-label='Make recurring']").trigger("click");
    expect(useWorkspaceStore().modal).toEqual({ type: "rule", from: entry });
    const recurring = mountForm({ entry: { ...entry, isRecurring: true } });
    expect(recurring.find("button[aria-label='Make recurring']").exists()).toBe(false);
    expect(recurring.text()).toContain("Editing one entry leaves the recurring schedule unchanged.");
  });
});
