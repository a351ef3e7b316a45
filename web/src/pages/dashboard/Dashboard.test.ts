import { describe, expect, it } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { nextTick } from "vue";
import { createMemoryHistory, createRouter } from "vue-router";
import type { RecurringTransaction, Transaction } from "@core";
import Dashboard from "../Dashboard.vue";
import EntryRow from "../../components/EntryRow.vue";
import { useBudgetStore } from "../../stores/budget";
import { useCategoryStore } from "../../stores/category";
import { useWorkspaceStore } from "../../stores/workspace";
import { useStoreTestContext } from "../../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");

const blank = { template: "<div />" };

async function mountPage(component: unknown = Dashboard, props: Record<string, unknown> = {}) {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ["/", "/transactions", "/graph", "/recurring", "/data"].map((path) => ({ path, component: blank })),
  });
  await router.push("/");
  const wrapper = mount(component as typeof EntryRow, { props: props as never, global: { plugins: [ctx.pinia, router] } });
  return { wrapper, router };
}

let seq = 0;
const tx = (over: Partial<Transaction>): Omit<Transaction, "id"> =>
  ({ amount: 10, type: "expense", category: "7", description: `e${++seq}`, date: "2025-03-05", ...over }) as Transaction;

function seed(entries: Partial<Transaction>[], schedules: Partial<RecurringTransaction>[] = []) {
  const budget = useBudgetStore();
  for (const e of entries) budget.addTransaction(tx(e));
  for (const s of schedules)
    budget.addRecurringTransaction({
      amount: 50,
      type: "expense",
      category: "5",
      description: "Rent",
      startDate: "2025-03-20",
      frequency: "monthly",
      ...s,
    } as RecurringTransaction);
}

describe("Dashboard", () => {
  it("shows the welcome panel only while there is no transaction and no schedule", async () => {
    const { wrapper } = await mountPage();
    expect(wrapper.find(".welcome h2").text()).toBe("Start with a paycheck or a bill.");
    await wrapper.find(".welcome .button.primary").trigger("click");
    expect(useWorkspaceStore().modal).toEqual({ type: "entry", kind: "income" });

    seed([], [{}]);
    await nextTick();
    expect(wrapper.find(".welcome").exists()).toBe(false);
    expect(wrapper.find(".recent").text()).toContain("No posted transactions in March 2025.");
    await wrapper.find(".recent .link-button").trigger("click");
    expect(useWorkspaceStore().modal).toEqual({ type: "entry" });
    // The schedule falls due on the 20th: forecast line and the upcoming list.
    expect(wrapper.find(".balance-line").text().replace(/\s+/g, " ")).toBe("Month-end forecast -$50.00 · 1 planned");
  });

  it("shares spending of positive rows only, shows credits and counts further categories", async () => {
    seed([
      { category: "5", amount: 300 },
      { category: "6", amount: 100 },
      { category: "8", amount: 50 },
      { category: "9", amount: 30 },
      { category: "10", amount: 20 },
      { category: "11", amount: 80, refund: true },
    ]);
    const { wrapper } = await mountPage();
    const rows = wrapper.findAll(".spend-row").map((r) => [r.find(".spend-name").text(), r.find(".spend-share").text()]);
    expect(rows).toEqual([
      ["Housing", "60%"],
      ["Transportation", "20%"],
      ["Utilities", "10%"],
      ["Healthcare", "6%"],
      ["Entertainment", "4%"],
    ]);
    expect(wrapper.find(".more-link").text()).toBe("1 more categories");
    const segments = wrapper.findAll(".segment");
    expect(segments).toHaveLength(6);
    expect(segments[5].attributes("style")).toContain("flex-grow: 0");
    expect(useWorkspaceStore().summary.breakdown.at(-1)).toMatchObject({ name: "Shopping", amount: -80 });
  });

  it("lists the credit of a category whose refunds exceed its spending", async () => {
    seed([{ category: "11", amount: 80, refund: true }, { category: "11", amount: 20 }]);
    const { wrapper } = await mountPage();
    expect(wrapper.find(".spend-share").text()).toBe("Credit");
  });

  it("opens a posted upcoming entry for editing and sends a due occurrence to the schedules", async () => {
    seed([{ date: "2025-03-15", description: "Posted later" }], [{ startDate: "2025-03-12", description: "Rent" }]);
    const { wrapper, router } = await mountPage();
    const rows = wrapper.findAll(".upcoming-row");
    expect(wrapper.find(".coming h2").text()).toBe("Next 31 days");
    expect(rows.map((r) => r.find(".upcoming-name").text())).toEqual(["Rent", "Posted later"]);
    await rows[1].trigger("click");
    expect(useWorkspaceStore().modal).toMatchObject({ type: "entry", entry: { description: "Posted later" } });
    await rows[0].trigger("click");
    await flushPromises();
    expect(router.currentRoute.value.path).toBe("/recurring");
  });

  it("shows another month's own future entries under Coming up, and moves months by trend bar", async () => {
    seed([{ date: "2025-01-05", amount: 400 }], [{ startDate: "2025-03-20" }]);
    const ws = useWorkspaceStore();
    const { wrapper } = await mountPage();
    ws.selectMonth("2025-05");
    await nextTick();
    expect(wrapper.find(".coming h2").text()).toBe("Coming up");
    expect(wrapper.findAll(".upcoming-row .chip").map((c) => c.text())).toEqual(["May 20"]);
    expect(wrapper.find(".recent").text()).toContain("No posted transactions in May 2025.");
    ws.selectMonth("2025-03");
    await nextTick();
    const bars = wrapper.findAll(".bar-button");
    expect(bars.map((b) => b.find(".bar").attributes("style"))).toEqual([
      "height: 2%;",
      "height: 2%;",
      "height: 2%;",
      "height: 76%;",
      "height: 2%;",
      "height: 2%;",
    ]);
    expect(bars[3].attributes("aria-label")).toBe("Jan 2025 spending $400.00");
    expect(bars[3].attributes("title")).toBe("January 2025 · $400.00");
    await bars[3].trigger("click");
    expect(ws.month).toBe("2025-01");
    await nextTick();
    expect(wrapper.findAll(".bar-button")[5].classes()).toContain("current");
  });
});

describe("EntryRow", () => {
  it.each([
    [{ type: "savings", category: "13" }, "", "$10.00", "Saved", "saved"],
    [{ type: "income", category: "1" }, "+", "$10.00", "", "positive"],
    [{ refund: true }, "+", "$10.00", "", "positive"],
    [{}, "\u2212", "$10.00", "", ""],
  ] as const)("%o reads %s%s with note %j", async (over, sign, amount, note, tone) => {
    const { wrapper } = await mountPage(EntryRow, { row: { id: "x", ...tx(over) } });
    expect(wrapper.find(".entry-amount").text()).toBe(`${sign}${amount}`);
    expect(wrapper.find(".entry-note").exists() ? wrapper.find(".entry-note").text() : "").toBe(note);
    if (tone) expect(wrapper.find(".entry-amount").classes()).toContain(tone);
  });

  it("writes the sub-line, tints a user category and opens the edit form", async () => {
    const category = useCategoryStore().addCategory({ name: "Pets", type: "expense", color: "#aa3300" } as never);
    const row = { id: "x", ...tx({ category: category.id, description: "", person: "Sam", tags: ["vet", "cat"], refund: true, isRecurring: true }) } as Transaction;
    const { wrapper } = await mountPage(EntryRow, { row, forecast: true, showYear: true });
    expect(wrapper.find(".entry-title").text()).toBe("Pets");
    expect(wrapper.find("[aria-label=Recurring]").exists()).toBe(true);
    expect(wrapper.find(".entry-sub").text()).toBe("Refund · Sam · Pets · vet · cat");
    expect(wrapper.find(".entry-date").text()).toBe("Mar 5, 2025");
    expect(wrapper.find(".entry-note").text()).toBe("Planned");
    expect(wrapper.find(".emblem").attributes("style")).toContain("#aa3300");
    await wrapper.find("button").trigger("click");
    expect(useWorkspaceStore().modal).toEqual({ type: "entry", entry: row });
  });
});
