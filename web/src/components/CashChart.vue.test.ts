import { describe, expect, it } from "vitest";
import { mount } from "@vue/test-utils";
import { nextTick } from "vue";
import type { RecurringTransaction, Transaction } from "@core";
import CashChart from "./CashChart.vue";
import { useBudgetStore } from "../stores/budget";
import { useWorkspaceStore } from "../stores/workspace";
import { useStoreTestContext } from "../stores/testSetup";

// Today is 10 March 2025.
const ctx = useStoreTestContext("2025-03-10");

function seed(): void {
  const budget = useBudgetStore();
  const add = (t: Partial<Transaction>) =>
    budget.addTransaction({ type: "expense", category: "7", description: "", isRecurring: false, ...t } as Transaction);
  add({ type: "income", category: "1", amount: 1000, date: "2025-02-03" });
  add({ type: "income", category: "1", amount: 1000, date: "2025-03-01" });
  add({ amount: 200, date: "2025-03-25" });
  budget.addRecurringTransaction({
    amount: 50,
    type: "expense",
    category: "5",
    description: "Rent",
    startDate: "2025-03-20",
    frequency: "monthly",
  } as RecurringTransaction);
}

async function chartFor(month: string) {
  seed();
  useWorkspaceStore().selectMonth(month);
  const wrapper = mount(CashChart, { global: { plugins: [ctx.pinia] } });
  await nextTick();
  return wrapper;
}

async function inspect(wrapper: Awaited<ReturnType<typeof chartFor>>, day: number): Promise<string> {
  const range = wrapper.find<HTMLInputElement>("input[type=range]");
  range.element.value = String(day);
  await range.trigger("input");
  return wrapper.find(".chart-bubble").text();
}

describe("CashChart layers by month", () => {
  it.each([
    // month, actual line and wash, forecast line, dot before inspecting
    ["2025-02", true, false, true], // past: all actual
    ["2025-03", true, true, true], // current: actual through today, then forecast
    ["2025-04", false, true, false], // future: all forecast, no dot
  ])("%s: actual %s, forecast %s, dot %s", async (month, actual, forecast, dot) => {
    const w = await chartFor(month);
    expect(w.find(".actual-line").exists()).toBe(actual);
    expect(w.find(".wash").exists()).toBe(actual);
    expect(w.find(".forecast-line").exists()).toBe(forecast);
    expect(w.find(".chart-dot").exists()).toBe(dot);
    expect(w.find(".chart-bubble").exists()).toBe(false);
    if (forecast && !actual) expect(w.find(".forecast-line").attributes("d")).toMatch(/^M0 /);
  });

  it("marks only days after today as forecast, and forgets the day when the month changes", async () => {
    const w = await chartFor("2025-03");
    const range = w.find("input[type=range]");
    // With no day inspected the control sits on today.
    expect((range.element as HTMLInputElement).value).toBe("10");
    expect(range.attributes("aria-valuetext")).toBe("Mar 10 $1,000.00");
    expect(await inspect(w, 10)).toBe("Mar 10 · $1,000.00");
    expect(await inspect(w, 25)).toBe("Mar 25 · $750.00 forecast");
    expect(w.find(".cursor-line").attributes("x1")).toBe(String((25 / 31) * 640));
    useWorkspaceStore().selectMonth("2025-04");
    await nextTick();
    expect(w.find(".chart-bubble").exists()).toBe(false);
    expect(w.find(".cursor-line").exists()).toBe(false);
    expect(await inspect(w, 1)).toBe("Apr 1 · $0.00 forecast");
  });

  it("switches to the spending series, which income leaves flat", async () => {
    const w = await chartFor("2025-03");
    const [available, spending] = w.findAll(".segmented button");
    expect(available.attributes("aria-pressed")).toBe("true");
    await spending.trigger("click");
    expect(spending.attributes("aria-pressed")).toBe("true");
    expect(w.findAll(".scale-label").map((l) => l.text())).toEqual(["$250", "$166.7", "$83.3", "$0"]);
    expect(w.findAll(".axis-label").map((l) => l.text())).toEqual(["Mar 1", "7", "14", "21", "31"]);
    expect(await inspect(w, 10)).toBe("Mar 10 · $0.00");
  });
});
