import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { createMemoryHistory, createRouter } from "vue-router";
import HelpSupport from "./HelpSupport.vue";
import { useBudgetStore } from "../stores/budget";
import { useWorkspaceStore } from "../stores/workspace";
import { useStoreTestContext } from "../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");
const w = window as unknown as { webkit?: unknown };

// The opener's client is loaded on first use; loaded here first so a click
// finishes within one flush.
beforeAll(async () => {
  await import("../platform/opener");
});

afterEach(() => {
  delete w.webkit;
  vi.restoreAllMocks();
});

const blank = { render: () => null };

async function mountHelp() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ["/", "/recurring", "/budgets", "/graph", "/data", "/receipts", "/connect"].map((path) => ({ path, component: blank })),
  });
  await router.push("/");
  return mount(HelpSupport, { global: { plugins: [ctx.pinia, router] } });
}

const contact = (wrapper: Awaited<ReturnType<typeof mountHelp>>) =>
  wrapper.findAll("button").find((b) => b.text() === "Contact support")!;

describe("Help page", () => {
  it("links to the pages it names inside the page", async () => {
    const wrapper = await mountHelp();
    const links = wrapper.findAll("a").map((a) => [a.text(), a.attributes("href")]);
    expect(links).toEqual([
      ["Recurring", "/recurring"],
      ["Budgets", "/budgets"],
      ["spending graph", "/graph"],
      ["Import & export", "/data"],
      ["Receipts", "/receipts"],
      ["Personal AI", "/connect"],
    ]);
  });

  it("switches to the example budget and back to the stored one unchanged", async () => {
    const budget = useBudgetStore();
    useWorkspaceStore().personal();
    budget.addTransaction({ amount: 12, type: "expense", category: "7", description: "Lunch", date: "2025-03-05" });
    const stored = ctx.storage.getItem("quillmoor.ledger.v1");
    const wrapper = await mountHelp();
    const button = () => wrapper.findAll("button").find((b) => /budget/.test(b.text()))!;
    expect(button().text()).toBe("Explore example budget");
    await button().trigger("click");
    expect(budget.demo).toBe(true);
    expect(button().text()).toBe("Return to my budget");
    await button().trigger("click");
    expect(budget.demo).toBe(false);
    expect(button().text()).toBe("Explore example budget");
    expect(budget.transactions.map((t) => t.description)).toEqual(["Lunch"]);
    expect(ctx.storage.getItem("quillmoor.ledger.v1")).toBe(stored);
  });

  it("opens the support page through the shell's opener, or a new browsing context in a browser", async () => {
    const calls: unknown[] = [];
    w.webkit = { messageHandlers: { quillmoor: { postMessage: async (call: unknown) => void calls.push(call) } } };
    let wrapper = await mountHelp();
    await contact(wrapper).trigger("click");
    await flushPromises();
    expect(calls).toEqual([{ cmd: "plugin:opener|open_url", args: { url: "https://www.vantreel.com/support" } }]);

    delete w.webkit;
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    wrapper = await mountHelp();
    await contact(wrapper).trigger("click");
    expect(open).toHaveBeenCalledWith("https://www.vantreel.com/support", "_blank", "noopener,noreferrer");
  });
});
