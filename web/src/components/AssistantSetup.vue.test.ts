import { describe, expect, it, vi } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { reactive } from "vue";
import { createMemoryHistory, createRouter } from "vue-router";
import AssistantSetup from "./AssistantSetup.vue";
import { useStoreTestContext } from "../stores/testSetup";
import { invoke } from "../platform/bridge";

// The linked-ledger store as the page reads it: a link in step, changed per test.
const ledger = reactive({
  file: { name: "Home budget.csv" } as { name: string } | null,
  allowed: true,
  checked: true,
  busy: false,
  preview: null as unknown,
  problem: "",
});
vi.mock("../stores/linkedLedger", () => ({ useLinkedLedgerStore: () => ledger }));
vi.mock("../platform/bridge", async (original) => ({ ...(await original<object>()), invoke: vi.fn() }));

const ctx = useStoreTestContext("2025-03-10");

const status = {
  node: true,
  clients: [
    { client: "codex", detected: true, managed: true, blocked: false, mode: "read", issue: null },
    { client: "claude", detected: true, managed: false, blocked: false, mode: null, issue: null },
    { client: "cursor", detected: false, managed: false, blocked: false, mode: null, issue: null },
    { client: "gemini", detected: false, managed: false, blocked: false, mode: null, issue: null },
    { client: "claudeCode", detected: false, managed: false, blocked: false, mode: null, issue: null },
  ],
};

async function mountPanel() {
  vi.mocked(invoke).mockImplementation(async (cmd: string) => (cmd === "assistant_status" ? status : true) as never);
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: "/", component: { render: () => null } }] });
  const w = mount(AssistantSetup, { props: { snapshot: '{"format":"quillmoor.summary.v1"}' }, global: { plugins: [ctx.pinia, router] } });
  await flushPromises();
  return w;
}

const enabledActions = (w: Awaited<ReturnType<typeof mountPanel>>) =>
  w.findAll(".client-actions .button").filter((b) => !(b.element as HTMLButtonElement).disabled).map((b) => b.attributes("aria-label"));

describe("the ledger modes", () => {
  it("name the linked file while it is in step, and connect with no snapshot", async () => {
    Object.assign(ledger, { file: { name: "Home budget.csv" }, checked: true, busy: false, preview: null, problem: "" });
    const w = await mountPanel();
    await w.find("select").setValue("edit");
    expect(w.find(".mode-note").text().replace(/\s+/g, " ")).toBe(
      "Uses Home budget.csv including people, tags, purchases and schedules. The assistant can change or delete entries. " +
        "Keep approvals on and check each preview. Access works while Budget is closed. Disconnect here or unlink the CSV to end it.",
    );
    expect(w.find(".mode-note strong").text()).toBe("Home budget.csv");
    await w.find("select").setValue("read");
    expect(enabledActions(w)).toEqual(["Reconnect · ChatGPT desktop / Codex", "Connect · Claude Desktop"]);
    await w.findAll(".client-actions .button")[1]!.trigger("click");
    await flushPromises();
    expect(vi.mocked(invoke)).toHaveBeenCalledWith("assistant_connect", { client: "claude", mode: "read", snapshot: null });
  });

  it.each([
    ["a check is running", { busy: true }],
    ["a file version waits", { preview: {} }],
    ["a problem is shown", { problem: "Both copies changed." }],
    ["the change is not yet checked", { checked: false }],
  ])("are held back while %s", async (_name, change) => {
    Object.assign(ledger, { file: { name: "Home budget.csv" }, checked: true, busy: false, preview: null, problem: "" }, change);
    const w = await mountPanel();
    await w.find("select").setValue("read");
    expect(w.find(".mode-note").text()).toMatch(/^First link and check your personal budget CSV in/);
    expect(enabledActions(w)).toEqual([]);
  });
});
