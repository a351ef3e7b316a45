import { describe, expect, it, vi } from "vitest";
import { flushPromises } from "@vue/test-utils";
import { nextTick } from "vue";
import TransactionsSimple from "../TransactionsSimple.vue";
import { useBudgetStore } from "../../stores/budget";
import { useWorkspaceStore } from "../../stores/workspace";
import { useStoreTestContext } from "../../stores/testSetup";
import { mountRoutedPage, seedTransactions as seed } from "../pageTestSetup";
import { exportTransactionsCsv } from "../../platform/exports";

vi.mock("../../platform/exports", () => ({ exportTransactionsCsv: vi.fn(async () => true) }));

const ctx = useStoreTestContext("2025-03-10");

function mountPage(query = "") {
  return mountRoutedPage(TransactionsSimple, ctx.pinia, ["/transactions", "/receipts"], `/transactions${query}`);
}

const text = (w: { text(): string }) => w.text().replace(/\s+/g, " ").trim();

describe("Transactions page", () => {
  it("shows a receipt's lines in every month under the receipt line; Show all ends the view", async () => {
    seed([
      { receiptId: "r1", merchant: "Deli", date: "2024-12-01" },
      { receiptId: "r1", merchant: "Deli", date: "2025-03-01" },
      { receiptId: "r2" },
    ]);
    const { wrapper, router } = await mountPage("?receipt=r1");
    expect(text(wrapper.find(".receipt-line"))).toBe("Receipts · Items from Deli Show all");
    expect(text(wrapper.find(".count"))).toBe("2 entries");
    expect(wrapper.find(".entry-date").text()).toContain("2025");
    await wrapper.find(".receipt-line button").trigger("click");
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe("/transactions");
    // Back to the month view: the December line drops out, the other receipt's shows.
    expect(text(wrapper.find(".count"))).toBe("2 entries");
    expect(wrapper.find(".receipt-line").exists()).toBe(false);
  });

  it("goes back to the month option and the first page when the month changes", async () => {
    seed(Array.from({ length: 31 }, () => ({})).concat([{ date: "2025-02-03" }]));
    const { wrapper } = await mountPage();
    await wrapper.find(".pager button[aria-label='Next page']").trigger("click");
    expect(text(wrapper.find(".pager"))).toBe("2 of 2");
    await wrapper.find("select[aria-label='Period']").setValue("all");
    expect(text(wrapper.find(".pager"))).toBe("1 of 2");
    useWorkspaceStore().selectMonth("2025-02");
    await nextTick();
    await nextTick();
    expect((wrapper.find("select[aria-label='Period']").element as HTMLSelectElement).value).toBe("month");
    expect(text(wrapper.find(".count"))).toBe("1 entry");
  });

  it("moves back a page when the last page empties", async () => {
    seed(Array.from({ length: 31 }, () => ({})));
    const { wrapper } = await mountPage();
    await wrapper.find(".pager button[aria-label='Next page']").trigger("click");
    useBudgetStore().deleteTransaction("t30");
    await nextTick();
    await nextTick();
    expect(wrapper.find(".pager").exists()).toBe(false);
    expect(wrapper.findAll(".entry-row")).toHaveLength(30);
  });

  it("counts a search of blanks as filtering and offers Clear filters in the empty state", async () => {
    const { wrapper } = await mountPage();
    expect([wrapper.find(".empty strong").text(), wrapper.find(".empty button").text()]).toEqual([
      "No transactions this month",
      "Add a transaction",
    ]);
    await wrapper.find("input[aria-label='Filter transactions']").setValue("   ");
    expect([wrapper.find(".empty strong").text(), wrapper.find(".empty button").text()]).toEqual([
      "No matches",
      "Clear filters",
    ]);
    expect(wrapper.find(".count-row .clear").exists()).toBe(true);
  });

  it("exports the chosen entries, and a failed deletion keeps selection and mode", async () => {
    seed(Array.from({ length: 45 }, () => ({})));
    const { wrapper } = await mountPage();
    await wrapper.findAll(".count-right button")[0]!.trigger("click");
    await wrapper.find(".all-matching input").trigger("change");
    expect(text(wrapper.find(".all-matching"))).toBe("All matching · 45 selected");
    await wrapper.findAll(".count-right button")[1]!.trigger("click");
    expect(vi.mocked(exportTransactionsCsv).mock.calls[0]![0]).toHaveLength(45);

    vi.mocked(exportTransactionsCsv).mockRejectedValueOnce(new Error("Could not write the file."));
    await wrapper.findAll(".count-right button")[1]!.trigger("click");
    await flushPromises();
    expect(useWorkspaceStore().message).toBe("Could not write the file.");

    await wrapper.find(".select-bar .button.danger").trigger("click");
    const request = useWorkspaceStore().modal;
    expect(request).toMatchObject({ type: "confirm", title: "Delete 45 transactions?", button: "Delete selected" });
    ctx.storage.setItem("quillmoor.ledger.v1", "{}"); // another window wrote meanwhile
    expect(() => (request as { run(): void }).run()).toThrow("This budget changed in another window. Reload before editing.");
    await nextTick();
    expect(text(wrapper.find(".all-matching"))).toBe("All matching · 45 selected");
    expect(useBudgetStore().transactions).toHaveLength(45);
  });
});
