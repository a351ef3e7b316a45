import { describe, expect, it } from "vitest";
import { nextTick } from "vue";
import Insights from "../Insights.vue";
import { useWorkspaceStore } from "../../stores/workspace";
import { useStoreTestContext } from "../../stores/testSetup";
import { mountRoutedPage, seedTransactions as seed } from "../pageTestSetup";

const ctx = useStoreTestContext("2025-03-10");

async function mountPage() {
  return (await mountRoutedPage(Insights, ctx.pinia, ["/graph", "/transactions", "/connect"])).wrapper;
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
