import { describe, expect, it, vi } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { backupText, emptyBudget, type BudgetDocument } from "@core";
import Data from "./Data.vue";
import { useBudgetStore } from "../stores/budget";
import { useWorkspaceStore } from "../stores/workspace";
import { linkChangedMessage, useLinkedLedgerStore } from "../stores/linkedLedger";
import { otherWindow, useStoreTestContext } from "../stores/testSetup";
import { installFakeLedgerShell } from "../stores/fakeLedgerShell";

const ctx = useStoreTestContext("2025-03-10");

const backup: BudgetDocument = {
  ...emptyBudget(),
  transactions: [{ id: "n1", date: "2025-03-01", type: "expense", amount: 2, category: "7", description: "", isRecurring: false }],
};

const anEntry = () => ({ date: "2025-03-02", type: "expense", amount: 1, category: "7", description: "" }) as never;

/** The page over the stored budget, with one entry added first when asked. */
function mountData(withEntry = false) {
  const budget = useBudgetStore();
  budget.loadFromLocalStorage(false);
  if (withEntry) budget.addTransaction(anEntry());
  return { w: mount(Data, { global: { plugins: [ctx.pinia] } }), budget };
}

/** Gives the page's file input `file`, as a pick in the file dialog does. */
async function pickFile(w: ReturnType<typeof mount>, file: File) {
  const input = w.find('input[type="file"]');
  Object.defineProperty(input.element, "files", { value: [file], configurable: true });
  await input.trigger("change");
}

async function previewBackup() {
  const { w, budget } = mountData();
  await pickFile(w, new File([backupText(backup)], "backup.json", { type: "application/json" }));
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
      budget.addTransaction(anEntry());
    });
    await expect(request.run()).rejects.toThrow("Check your budget before continuing.");
    expect(budget.transactions.map((t) => t.id)).not.toContain("n1");
  });

  it("refuses a confirmation made after the budget changed since the preview", async () => {
    const { budget, request } = await previewBackup();
    const disconnect = vi.spyOn(useLinkedLedgerStore(), "disconnect");
    budget.addTransaction(anEntry());
    await expect(request.run()).rejects.toThrow("Your budget changed. Preview the file again.");
    expect(disconnect).not.toHaveBeenCalled();
  });
});

describe("Data: restoring while another window holds the link", () => {
  it("ends that link too, so no window later writes the restored budget to the file", async () => {
    const shell = installFakeLedgerShell();
    try {
      // This window opened before the other one linked the budget's file.
      const { budget, request } = await previewBackup();
      const linked = useLinkedLedgerStore();
      const second = otherWindow().run(() => {
        void useWorkspaceStore().init();
        return useLinkedLedgerStore();
      });
      shell.answer = () => ({ name: "Shared.csv", text: "" });
      await second.pick(true);
      expect([linked.file, second.file?.name]).toEqual([null, "Shared.csv"]);
      const linkedText = shell.file!.text;

      await request.run();
      expect(budget.transactions.map((t) => t.id)).toEqual(["n1"]);
      expect(shell.record).toBe(false);
      // A window opened after the restore starts from the stored link, if any.
      const later = otherWindow().run(() => {
        void useWorkspaceStore().init();
        return useLinkedLedgerStore();
      });
      expect(later.file).toBeNull();
      await later.check(true);
      // The window that held the link finds it ended and asks for a reload.
      await second.check(true);
      expect(second.problem).toBe(linkChangedMessage);
      expect(shell.written).toEqual([]);
      expect(shell.file!.text).toBe(linkedText);
    } finally {
      shell.remove();
    }
  });
});

describe("Data: clearing over a linked file", () => {
  it("disconnects the linked file first, then empties transactions and schedules", async () => {
    const { w, budget } = mountData(true);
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

describe("Data: the problem line", () => {
  it("is emptied by the next action started from the page, also one that only opens a confirmation", async () => {
    const { w, budget } = mountData(true);
    await pickFile(w, new File(["{"], "broken.json"));
    await vi.waitFor(() => expect(w.find(".page-problem").exists()).toBe(true));
    await w.findAll("button").find((b) => b.text() === "Clear ledger and schedules")!.trigger("click");
    await flushPromises();
    expect((useWorkspaceStore().modal as { title: string }).title).toBe("Clear ledger and schedules?");
    expect(w.find(".page-problem").exists()).toBe(false);
  });
});
