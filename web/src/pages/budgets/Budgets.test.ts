import { describe, expect, it } from "vitest";
import { flushPromises } from "@vue/test-utils";
import Budgets from "../Budgets.vue";
import { useBudgetStore } from "../../stores/budget";
import { useWorkspaceStore } from "../../stores/workspace";
import { useStoreTestContext } from "../../stores/testSetup";
import { mountRoutedPage } from "../pageTestSetup";

const ctx = useStoreTestContext("2025-03-10");

async function mountPage() {
  return (await mountRoutedPage(Budgets, ctx.pinia, ["/budgets", "/transactions"])).wrapper;
}

describe("Budgets page", () => {
  it("marks a later month provisional and counts categories of the chosen type", async () => {
    const budget = useBudgetStore();
    budget.commit({
      ...budget.data,
      categories: [
        { id: "a", name: "Rent", type: "expense", color: "#111111", budgetLimit: 100 },
        { id: "b", name: "Pay", type: "income", color: "#222222" },
      ],
      transactions: [{ id: "t", amount: 40, type: "expense", category: "a", description: "", date: "2025-03-02", isRecurring: false }],
    });
    const wrapper = await mountPage();
    expect(wrapper.find(".notice.caution").exists()).toBe(false);
    expect(wrapper.find(".panel-head .small").text()).toBe("1 categories");
    useWorkspaceStore().selectMonth("2025-04");
    await flushPromises();
    expect(wrapper.find(".notice.caution").text()).toContain("Future balances are provisional.");
    expect(wrapper.find(".limit-line").text()).toContain("$0.00 spent of $100.00");

    const [, income, savings] = wrapper.findAll(".segmented button");
    await income!.trigger("click");
    expect(wrapper.find(".figure-strip").exists()).toBe(false);
    expect(wrapper.find(".plain-line").text()).toContain("Pay");
    await savings!.trigger("click");
    expect(wrapper.find(".panel p").text()).toBe("Add a category to start tracking savings.");
    await wrapper.find(".page-actions .button").trigger("click");
    expect(useWorkspaceStore().modal).toEqual({ type: "category", kind: "savings" });
  });
});
