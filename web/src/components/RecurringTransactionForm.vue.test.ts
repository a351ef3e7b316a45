import { describe, expect, it } from "vitest";
import { mount } from "@vue/test-utils";
import RecurringTransactionForm from "./RecurringTransactionForm.vue";
import { useBudgetStore } from "../stores/budget";
import { useWorkspaceStore } from "../stores/workspace";
import { useStoreTestContext } from "../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");

type Wrapper = ReturnType<typeof mount>;

const field = (w: Wrapper, label: string) =>
  w.findAll("label.field").find((l) => l.find("span").text() === label)!.find("input, select");

describe("RecurringTransactionForm", () => {
  function mountRule(request: Record<string, unknown>) {
    const full = { type: "rule", ...request } as never;
    useWorkspaceStore().open(full);
    return mount(RecurringTransactionForm, { props: { request: full }, global: { plugins: [ctx.pinia] } });
  }

  it("creates a schedule from a past first date and posts its due entries at once", async () => {
    const w = mountRule({});
    await field(w, "Description").setValue("Rent");
    await field(w, "Amount (USD)").setValue("900");
    await field(w, "First date").setValue("2025-01-01");
    expect(w.find(".hint").text()).toBe("3 entries will post now. Next due Apr 1, 2025.");
    await w.find("form").trigger("submit");
    const budget = useBudgetStore();
    expect(budget.recurringTransactions).toHaveLength(1);
    expect(budget.recurringTransactions[0]).toMatchObject({ lastGenerated: "2025-03-01", description: "Rent" });
    expect(budget.transactions.map((t) => t.date)).toEqual(["2025-01-01", "2025-02-01", "2025-03-01"]);
    expect(useWorkspaceStore().message).toBe("Schedule saved");
  });

  it("removes a custom rule and an end date that no longer apply, keeping cursor and pause", async () => {
    const budget = useBudgetStore();
    const rule = budget.addRecurringTransaction({
      amount: 20,
      type: "expense",
      category: "10",
      description: "Club",
      startDate: "2025-01-01",
      endDate: "2025-12-31",
      lastGenerated: "2025-02-01",
      paused: true,
      frequency: "custom",
      customFrequency: { type: "monthly", monthDays: [1, 15] },
    } as never);
    const w = mountRule({ rule });
    expect(w.text()).toContain("Posted entries through Feb 1, 2025 won\u2019t change.");
    expect(w.find(".hint").text()).toBe("0 entries will post now. No later payments scheduled.");
    await field(w, "Repeat").setValue("monthly");
    await field(w, "End date (optional)").setValue("");
    await w.find("form").trigger("submit");
    const stored = budget.recurringTransactions[0];
    expect(stored).toMatchObject({ id: rule.id, frequency: "monthly", lastGenerated: "2025-02-01", paused: true });
    expect("customFrequency" in stored || "endDate" in stored).toBe(false);
    expect(budget.transactions).toHaveLength(0);
  });

  it("stores nothing on Cancel and keeps the form as typed after a failed check", async () => {
    const w = mountRule({});
    await field(w, "Description").setValue("Gym");
    await field(w, "Amount (USD)").setValue("30");
    await field(w, "Repeat").setValue("custom");
    await field(w, "Custom schedule").setValue("monthly");
    await field(w, "Days, separated by commas").setValue("1,,15");
    expect(w.find(".hint").exists()).toBe(false);
    await w.find("form").trigger("submit");
    expect(w.find("[role=alert]").text()).toBe(
      "Check dates, category and selected days. The end must be on or after the start.",
    );
    expect((field(w, "Description").element as HTMLInputElement).value).toBe("Gym");
    await w.findAll("button").find((b) => b.text() === "Cancel")!.trigger("click");
    expect(useWorkspaceStore().modal).toBeNull();
    expect(useBudgetStore().recurringTransactions).toHaveLength(0);
  });
});
