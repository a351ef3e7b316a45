import { afterEach, describe, expect, it, vi } from "vitest";
import { flushPromises, mount, type VueWrapper } from "@vue/test-utils";
import { buildExampleBudget, emptyBudget, writeLedgerCsv } from "@core";
import { useStoreTestContext } from "../stores/testSetup";
import { useBudgetStore } from "../stores/budget";
import { useWorkspaceStore } from "../stores/workspace";
import { conflictMessage, useLinkedLedgerStore } from "../stores/linkedLedger";
import LinkedLedger from "./LinkedLedger.vue";

const saveFile = vi.hoisted(() => vi.fn<(text: string, name: string, type?: string) => Promise<boolean>>());
vi.mock("../platform/files", () => ({ saveFile }));

const ctx = useStoreTestContext();
const link = { name: "Household budget.csv", base: "a".repeat(64), local: "b".repeat(64) };
const fileDocument = { ...emptyBudget(), settings: { currency: "EUR", startOfWeek: 1, defaultCategories: true } };

let wrapper: VueWrapper | undefined;
afterEach(() => {
  wrapper?.unmount();
  wrapper = undefined;
  saveFile.mockReset();
});

type Store = ReturnType<typeof useLinkedLedgerStore>;

function panel(arrange: (linked: Store, budget: ReturnType<typeof useBudgetStore>) => void) {
  const budget = useBudgetStore();
  const workspace = useWorkspaceStore();
  budget.loadFromLocalStorage(false);
  workspace.ready = true;
  const linked = useLinkedLedgerStore();
  linked.supported = true;
  arrange(linked, budget);
  wrapper = mount(LinkedLedger, { global: { plugins: [ctx.pinia] } });
  return { wrapper, linked, budget };
}

function buttons(w: VueWrapper): string[] {
  return w.findAll("button").map((b) => b.text());
}

const offerOf = (budget: ReturnType<typeof useBudgetStore>) => ({ data: fileDocument, link, source: budget.data });

describe("the panel by the store's state", () => {
  it.each<[string, (l: Store, b: ReturnType<typeof useBudgetStore>) => void, string, string[]]>([
    [
      "example budget",
      (_l, b) => b.useSample(buildExampleBudget("2025-03-15")),
      "Download this example to see the full spreadsheet format.",
      ["Save full CSV copy"],
    ],
    ["no file, no offer", () => undefined, "Create Quillmoor.csv in a private folder.", ["Create linked CSV", "Open existing CSV", "Save full CSV copy"]],
    [
      "an offer waits",
      (l, b) => (l.preview = offerOf(b)),
      "0 transactions · 0 schedules · 17 categories · EUR",
      ["Use file version", "Save full CSV copy", "Cancel"],
    ],
    [
      "linked, in step",
      (l) => ((l.file = link), (l.checked = true)),
      "Up to date with the file on this device. Wait for your file provider to finish syncing before switching devices.",
      ["Check file", "Save full CSV copy", "Disconnect file"],
    ],
    ["linked, waiting", (l) => (l.file = link), "Waiting to check the file.", ["Check file", "Save full CSV copy", "Disconnect file"]],
    [
      "linked, paused by a problem",
      (l) => ((l.file = link), (l.problem = "The CSV changed. Check it again before saving.")),
      "The CSV changed. Check it again before saving.",
      ["Check file", "Save full CSV copy", "Disconnect file"],
    ],
    [
      "linked, conflict",
      (l, b) => ((l.file = link), (l.problem = conflictMessage), (l.preview = offerOf(b))),
      "To keep both versions, save a separate copy before opening the CSV.",
      ["Use file version", "Check file", "Save full CSV copy", "Disconnect file"],
    ],
    [
      "linked while editing is unavailable",
      (l, b) => ((l.file = link), (b.error = "This budget changed in another window. Reload before editing.")),
      "File updates are paused while editing is unavailable.",
      ["Save full CSV copy", "Disconnect file"],
    ],
  ])("%s", (_name, arrange, text, expected) => {
    const { wrapper } = panel(arrange);
    expect(wrapper.find("h2").text()).toBe("Budget file");
    expect(wrapper.text()).toContain(text);
    expect(buttons(wrapper)).toEqual(expected);
  });

  it("shows no status line beside a problem, and the problem as an alert", () => {
    const { wrapper } = panel((l) => ((l.file = link), (l.problem = conflictMessage), (l.checked = true)));
    expect(wrapper.find('[role="status"]').exists()).toBe(false);
    expect(wrapper.find('[role="alert"]').text()).toBe(conflictMessage);
    expect(wrapper.find("strong").text()).toBe(link.name);
  });

  it("while a check runs, says so and disables every store button but not the copy", () => {
    const { wrapper } = panel((l) => ((l.file = link), (l.busy = true)));
    expect(wrapper.find('[role="status"]').text()).toContain("Checking both copies…");
    const state = wrapper.findAll("button").map((b) => [b.text(), b.attributes("disabled") !== undefined]);
    expect(state).toEqual([
      ["Check file", true],
      ["Save full CSV copy", false],
      ["Disconnect file", true],
    ]);
  });

  it("hides the desktop note outside the desktop program and both notes in the example", () => {
    const personal = panel(() => undefined).wrapper;
    expect(personal.text()).toContain("Changes save while Budget is open.");
    expect(personal.text()).not.toContain("Disconnecting also stops full-file access");
    personal.unmount();
    const example = panel((_l, b) => b.useSample(buildExampleBudget("2025-03-15"))).wrapper;
    expect(example.text()).not.toContain("Changes save while Budget is open.");
    expect(example.text()).not.toContain("Update all devices to 1.0.4");
  });
});

describe("Save full CSV copy", () => {
  async function save(w: VueWrapper) {
    await w.findAll("button").find((b) => b.text() === "Save full CSV copy")!.trigger("click");
    await flushPromises();
  }

  it("proposes a dated copy name while a file is linked, Quillmoor.csv otherwise", async () => {
    saveFile.mockResolvedValue(true);
    const { wrapper, budget } = panel((l) => (l.file = link));
    await save(wrapper);
    expect(saveFile).toHaveBeenLastCalledWith(writeLedgerCsv(budget.data), "Budget copy 2025-03-15.csv", "text/csv");
    wrapper.unmount();
    const example = panel((l, b) => ((l.file = null), b.useSample(buildExampleBudget("2025-03-15")))).wrapper;
    await save(example);
    expect(saveFile).toHaveBeenLastCalledWith(writeLedgerCsv(useBudgetStore().data), "Quillmoor.csv", "text/csv");
  });

  it("shows a failed copy in the alert box until a later copy succeeds; the link stays", async () => {
    saveFile.mockRejectedValueOnce("Could not write the file.").mockResolvedValueOnce(true);
    const { wrapper, linked } = panel((l) => (l.file = link));
    await save(wrapper);
    expect(wrapper.find('[role="alert"]').text()).toBe("Could not write the file.");
    await save(wrapper);
    expect(wrapper.find('[role="alert"]').exists()).toBe(false);
    expect(linked.file).toEqual(link);
    expect(linked.problem).toBe("");
  });
});
