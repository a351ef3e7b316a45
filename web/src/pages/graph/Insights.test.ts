import { describe, expect, it } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { nextTick } from "vue";
import { createMemoryHistory, createRouter } from "vue-router";
import type { Transaction } from "@core";
import Insights from "../Insights.vue";
import { useBudgetStore } from "../../stores/budget";
import { useWorkspaceStore } from "../../stores/workspace";
import { useStoreTestContext } from "../../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");
const blank = { template: "<div />" };

async function mountPage() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ["/graph", "/transactions", "/connect"].map((path) => ({ path, component: blank })),
  });
  await router.push("/graph");
  const wrapper = mount(Insights, { global: { plugins: [ctx.pinia, router] } });
  await flushPromises();
  return wrapper;
}

function seed(entries: Partial<Transaction>[]): void {
  const budget = useBudgetStore();
  budget.commit({
    ...budget.data,
    transactions: entries.map((e, i) => ({
      id: `t${i}`,
      amount: 10,
      type: "expense",
      category: "7",
      description: `e${i}`,
      date: "2025-03-05",
      isRecurring: false,
      ...e,
    })) as Transaction[],
  });
}

describe("Spending graph page", () => {
  it("lists at most 8 detail rows under a heading that counts them all; no income reads so", async () => {
    seed([...Array.from({ length: 9 }, () => ({})), { category: "5", amount: 50 }]);
    const wrapper = await mountPage();
    expect(wrapper.find("#graph-details h2").text()).toBe("All spending · 10");
    expect(wrapper.findAll("#graph-details .entry-row")).toHaveLength(8);
    expect(wrapper.find(".figures").text()).toContain("No income");
    await wrapper.findAll(".breakdown-row")[0]!.trigger("click");
    expect(wrapper.find("#graph-details h2").text()).toBe("Food & Dining · 9");
    expect(wrapper.find(".caption").text()).toContain("View 9 transactions");
  });

  it("drops a selection whose category left the breakdown, and clears it on a month change", async () => {
    seed([{ category: "5" }, { category: "6" }]);
    const wrapper = await mountPage();
    await wrapper.findAll(".node")[1]!.trigger("click");
    expect(wrapper.find(".node[aria-pressed='true']").exists()).toBe(true);
    seed([{ category: "5" }]);
    await nextTick();
    expect(wrapper.find(".centre").attributes("aria-pressed")).toBe("true");
    await wrapper.find(".node").trigger("click");
    useWorkspaceStore().selectMonth("2025-02");
    await nextTick();
    expect(wrapper.find(".empty strong").text()).toBe("No posted expenses in February 2025");
    useWorkspaceStore().selectMonth("2025-03");
    await nextTick();
    expect(wrapper.find(".centre").attributes("aria-pressed")).toBe("true");
  });
});
