import { describe, expect, it, vi } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { backupText, emptyBudget, type BudgetDocument } from "@core";
import Data from "./Data.vue";
import { useBudgetStore } from "../stores/budget";
import { useWorkspaceStore } from "../stores/workspace";
import { useLinkedLedgerStore } from "../stores/linkedLedger";
import { useStoreTestContext } from "../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");

const backup: BudgetDocument = {
  ...emptyBudget(),
  transactions: [{ id: "n1", date: "2025-03-01", type: "expense", amount: 2, category: "7", description: "", isRecurring: false }],
};

async function previewBackup() {
  const budget = useBudgetStore();
  budget.loadFromLocalStorage(false);
  const w = mount(Data, { global: { plugins: [ctx.pinia] } });
  const input = w.find('input[type="file"]');
  const file = new File([backupText(backup)], "backup.json", { type: "application/json" });
  Object.defineProperty(input.element, "files", { value: [file], configurable: true });
  await input.trigger("change");
  await vi.waitFor(() => expect(w.find(".import-preview").exists()).toBe(true));
  await w.find(".import-preview button").trigger("click");
  const request = useWorkspaceStore().modal as { type: string; run(): Promise<unknown> };
  expect(request.type).toBe("confirm");
  return { w, budget, request };
}

describe("Data: restoring over a linked file", () => {
  it("waits for the linked file's disconnect before committing", async () => {
    const { budget, request } = await previewBackup();
    const ledger = useLinkedLedgerStore();
    ledger.file = { name: "Budget.csv", base: "", local: "" };
    let release!: () => void;
    const disconnect = vi.spyOn(ledger, "disconnect").mockImplementation(
      () =>
        new Promise<void>((done) => {
          release = () => {
            ledger.file = null;
            done();
          };
        }),
    );
    const running = request.run();
    await flushPromises();
    expect(disconnect).toHaveBeenCalledOnce();
    expect(budget.transactions).toEqual([]);
    release();
    await running;
    expect(budget.transactions.map((t) => t.id)).toEqual(["n1"]);
    expect(ledger.file).toBeNull();
  });

  it("refuses to commit when the budget changed while the disconnect ran", async () => {
    const { budget, request } = await previewBackup();
    const ledger = useLinkedLedgerStore();
    ledger.file = { name: "Budget.csv", base: "", local: "" };
    vi.spyOn(ledger, "disconnect").mockImplementation(async () => {
      budget.addTransaction({ date: "2025-03-02", type: "expense", amount: 1, category: "7", description: "" } as never);
    });
    await expect(request.run()).rejects.toThrow("Check your budget before continuing.");
    expect(budget.transactions.map((t) => t.id)).not.toContain("n1");
  });

  it("refuses a confirmation made after the budget changed since the preview", async () => {
    const { budget, request } = await previewBackup();
    const disconnect = vi.spyOn(useLinkedLedgerStore(), "disconnect");
    budget.addTransaction({ date: "2025-03-02", type: "expense", amount: 1, category: "7", description: "" } as never);
    await expect(request.run()).rejects.toThrow("Your budget changed. Preview the file again.");
    expect(disconnect).not.toHaveBeenCalled();
  });
});

describe("Data: clearing over a linked file", () => {
  it("disconnects the linked file first, then empties transactions and schedules", async () => {
    const budget = useBudgetStore();
    budget.loadFromLocalStorage(false);
    budget.addTransaction({ date: "2025-03-02", type: "expense", amount: 1, category: "7", description: "" } as never);
    const w = mount(Data, { global: { plugins: [ctx.pinia] } });
    const ledger = useLinkedLedgerStore();
    ledger.file = { name: "Budget.csv", base: "", local: "" };
    const seen: number[] = [];
    vi.spyOn(ledger, "disconnect").mockImplementation(async () => {
      seen.push(budget.transactions.length);
      ledger.file = null;
    });
    const clear = w.findAll("button").find((b) => b.text() === "Clear ledger and schedules")!;
    await clear.trigger("click");
    const request = useWorkspaceStore().modal as { title: string; run(): Promise<unknown> };
    expect(request.title).toBe("Clear ledger and schedules?");
    await request.run();
    expect(seen).toEqual([1]);
    expect([budget.transactions.length, budget.data.categories.length]).toEqual([0, 17]);
    expect(useWorkspaceStore().message).toBe("Transactions and schedules cleared");
  });
});
