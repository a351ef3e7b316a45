import { describe, expect, it, vi } from "vitest";
import { flushPromises, mount, type VueWrapper } from "@vue/test-utils";
import { createMemoryHistory, createRouter } from "vue-router";
import Receipts from "./Receipts.vue";
import { useBudgetStore } from "../stores/budget";
import { useWorkspaceStore } from "../stores/workspace";
import { useStoreTestContext } from "../stores/testSetup";
import { prepareImage } from "../receipts/photo";
import { recognizeText } from "../receipts/recognition";

vi.mock("../receipts/photo", async (original) => ({ ...(await original<object>()), prepareImage: vi.fn() }));
vi.mock("../receipts/recognition", async (original) => ({ ...(await original<object>()), recognizeText: vi.fn() }));

const ctx = useStoreTestContext("2025-03-10");

const receiptText = ["Corner Shop", "2025-03-08", "Milk 3.50", "Bread 2.25", "Total 5.75"].join("\n");

async function mountPage() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: "/", component: { render: () => null } },
      { path: "/receipts", component: Receipts },
      { path: "/transactions", component: { render: () => null } },
    ],
  });
  await router.push("/receipts");
  const w = mount({ template: "<router-view />" }, { global: { plugins: [ctx.pinia, router] }, attachTo: document.body });
  await flushPromises();
  return { w, router };
}

function button(w: VueWrapper, text: string) {
  const found = w.findAll("button").find((b) => b.text().trim() === text);
  if (!found) throw new Error(`no button "${text}" in: ${w.findAll("button").map((b) => b.text()).join(" | ")}`);
  return found;
}

async function drop(w: VueWrapper, file = new File(["x"], "r.png", { type: "image/png" })) {
  await w.find(".drop-zone").trigger("drop", { dataTransfer: { files: [file] } });
  await flushPromises();
}

function scanGives(text: string | Error) {
  const canvas = document.createElement("canvas");
  vi.mocked(prepareImage).mockResolvedValue({ canvas, preview: "data:image/jpeg;base64,AA==" });
  if (text instanceof Error) vi.mocked(recognizeText).mockRejectedValue(text);
  else
    vi.mocked(recognizeText).mockImplementation(async (_c, progress) => {
      progress(57);
      return text;
    });
}

const field = (w: VueWrapper, label: string) =>
  w.findAll("label.field").find((l) => l.find(".field-label").text() === label)!.find("input");

async function toSummary(w: VueWrapper) {
  await w.findAll("button").find((b) => b.text().startsWith("All items"))!.trigger("click");
}

// The personal budget with one card payment of the receipt's total, and the
// receipt read and shown at its summary step.
async function summaryWithCardPayment() {
  useWorkspaceStore().personal();
  const budget = useBudgetStore();
  budget.addTransaction({ amount: 5.75, type: "expense", category: "5", description: "Card payment", date: "2025-03-09" } as never);
  const payment = budget.data.transactions[0]!;
  scanGives(receiptText);
  const { w } = await mountPage();
  await drop(w);
  await toSummary(w);
  return { budget, payment, w };
}

describe("Receipts page", () => {
  it("posts the example receipt in the example budget and undoes it while nothing else changed", async () => {
    useWorkspaceStore().sample();
    const budget = useBudgetStore();
    const before = budget.data;
    const { w } = await mountPage();
    await button(w, "Try this receipt").trigger("click");
    await toSummary(w);
    const totals = w.find(".receipt-totals").text();
    expect(totals).toContain("Items before discounts$29.97");
    expect(totals).toContain("Order discount−$2.00");
    expect(totals).toContain("Tax and fees$1.60");
    expect(totals).toContain("Purchase total$29.57");
    expect(w.text()).toContain("Total matches");
    expect(w.findAll(".line-amount strong").map((s) => s.text())).toEqual(["$6.90", "$19.72", "$2.95"]);

    await button(w, "Save receipt").trigger("click");
    expect(budget.data.transactions.length).toBe(before.transactions.length + 3);
    expect(useWorkspaceStore().message).toBe("Receipt saved.");
    expect(w.text()).toContain("Costco");
    await button(w, "Undo last receipt").trigger("click");
    expect(budget.data).toBe(before);
    expect(useWorkspaceStore().message).toBe("Receipt undone.");
    expect(w.text()).not.toContain("Undo last receipt");
  });

  it("reads a dropped photo into the editor, and after another change offers no undo", async () => {
    useWorkspaceStore().personal();
    scanGives(receiptText);
    const { w } = await mountPage();
    await drop(w);
    expect(vi.mocked(prepareImage)).toHaveBeenCalledTimes(1);
    expect(w.find(".receipt-editor").exists()).toBe(true);
    expect(w.find("img[alt='Receipt being reviewed']").exists()).toBe(true);
    await toSummary(w);
    expect((w.find("input[maxlength='160']").element as HTMLInputElement).value).toBe("Corner Shop");
    await button(w, "Save receipt").trigger("click");
    const budget = useBudgetStore();
    expect(budget.data.transactions.map((t) => [t.description, t.amount])).toEqual([
      ["Corner Shop · Milk", 3.5],
      ["Corner Shop · Bread", 2.25],
    ]);
    expect(useWorkspaceStore().month).toBe("2025-03");
    budget.addTransaction({ amount: 1, type: "expense", category: "5", description: "Other", date: "2025-03-09" } as never);
    await flushPromises();
    expect(w.text()).not.toContain("Undo last receipt");
    expect(w.text()).toContain("Corner Shop");
  });

  it("asks for the payment choice, then splits the matched payment", async () => {
    const { budget, payment, w } = await summaryWithCardPayment();
    const select = w.find("select");
    expect(select.findAll("option").map((o) => o.text())).toEqual([
      "Choose how to record this receipt",
      "Split Card payment · Mar 9, 2025 · $5.75",
      "Separate purchase · add the amount again",
    ]);
    await w.find("form").trigger("submit");
    expect(w.find("[role=alert]").text()).toBe("Choose the existing payment or confirm this is a separate purchase.");
    await select.setValue(payment.id);
    expect(w.text()).toContain("This replaces the payment with items and keeps its posting date.");
    await button(w, "Split existing payment").trigger("click");
    expect(useWorkspaceStore().message).toBe("Payment split. The total is unchanged.");
    expect(budget.data.transactions.map((t) => [t.id === payment.id, t.amount, t.date])).toEqual([
      [true, 3.5, "2025-03-09"],
      [false, 2.25, "2025-03-09"],
    ]);
  });

  it("keeps the chosen payment through edits that leave the same payments matching", async () => {
    const { payment, w } = await summaryWithCardPayment();
    await w.find("select").setValue(payment.id);
    await w.find("input[type=date]").setValue("2025-03-07");
    await field(w, "Tax and fees").setValue("0.00");
    expect((w.find("select").element as HTMLSelectElement).value).toBe(payment.id);

    // Once the payment stops matching and matches again, it must be chosen again.
    await w.find("input[type=date]").setValue("2025-03-20");
    await w.find("input[type=date]").setValue("2025-03-08");
    expect((w.find("select").element as HTMLSelectElement).value).toBe("");
    await w.find("select").setValue(payment.id);
    await button(w, "Split existing payment").trigger("click");
    expect(useWorkspaceStore().message).toBe("Payment split. The total is unchanged.");
  });

  it("warns about the prices when a draft read a second time does not add up", async () => {
    useWorkspaceStore().personal();
    vi.mocked(prepareImage).mockResolvedValue({ canvas: document.createElement("canvas"), preview: "data:," });
    vi.mocked(recognizeText).mockImplementation(async (_c, _progress, _signal, recheck) => {
      recheck?.();
      return receiptText.replace("Total 5.75", "Total 6.75");
    });
    const { w } = await mountPage();
    await drop(w);
    const warning = "Check the prices against the original photo before saving.";
    expect(w.find(".receipt-editor").text()).toContain(warning);
    await toSummary(w);
    await field(w, "Total paid").setValue("5.75");
    expect(w.text()).not.toContain(warning);
  });

  it("refuses a repeat until the user confirms it is a different purchase", async () => {
    useWorkspaceStore().personal();
    scanGives(receiptText);
    const { w } = await mountPage();
    await drop(w);
    await toSummary(w);
    await button(w, "Save receipt").trigger("click");
    await drop(w);
    await toSummary(w);
    await button(w, "Save receipt").trigger("click");
    expect(w.find("[role=alert]").text()).toBe("A similar receipt is already saved. Check the ledger before recording another.");
    expect(button(w, "Save receipt").attributes("disabled")).toBeDefined();
    await w.find(".receipt-again input").setValue(true);
    await button(w, "Save receipt").trigger("click");
    expect(useBudgetStore().data.transactions).toHaveLength(4);
  });

  it.each([
    ["a photo without readable text", "", "No readable text found. Enter the items below or retake the photo in brighter light.", true],
    ["an engine failure", new Error("worker died"), "Couldn’t read the image. Enter the amounts by hand, or discard and try a clearer photo.", true],
  ])("opens an empty draft for %s", async (_what, result, message, editor) => {
    useWorkspaceStore().personal();
    scanGives(result);
    const { w } = await mountPage();
    await drop(w);
    expect(w.find(".receipt-editor").exists()).toBe(editor);
    expect(w.find("[role=alert]").text()).toBe(message);
  });

  it("shows a refused photo's own sentence without opening a draft", async () => {
    useWorkspaceStore().personal();
    vi.mocked(prepareImage).mockRejectedValue(new Error("Choose an image smaller than 25 MB."));
    const { w } = await mountPage();
    await drop(w);
    expect(w.find(".receipt-editor").exists()).toBe(false);
    expect(w.find("[role=alert]").text()).toBe("Choose an image smaller than 25 MB.");
  });

  it("shows progress and cancels a running scan without a message", async () => {
    useWorkspaceStore().personal();
    vi.mocked(prepareImage).mockResolvedValue({ canvas: document.createElement("canvas"), preview: "data:," });
    let signal: AbortSignal | undefined;
    vi.mocked(recognizeText).mockImplementation(
      (_c, progress, s) =>
        new Promise((_, reject) => {
          signal = s;
          progress(42);
          s.addEventListener("abort", () => reject(new Error("Scan cancelled.")));
        }),
    );
    const { w } = await mountPage();
    await drop(w);
    expect(w.find("[role=status]").text()).toBe("Reading items · 42%");
    expect(w.find("img[alt='Receipt being read']").exists()).toBe(true);
    await button(w, "Cancel scan").trigger("click");
    await flushPromises();
    expect(signal?.aborted).toBe(true);
    expect(w.find(".drop-zone").exists()).toBe(true);
    expect(w.find("[role=alert]").exists()).toBe(false);
  });

  it("asks before leaving an open receipt and stays unless confirmed", async () => {
    useWorkspaceStore().personal();
    const { w, router } = await mountPage();
    await button(w, "Paste receipt text or enter manually").trigger("click");
    await w.find("textarea").setValue(receiptText);
    await button(w, "Review items").trigger("click");
    const confirm = vi.fn(() => false);
    vi.stubGlobal("confirm", confirm);
    await router.push("/");
    expect(confirm).toHaveBeenCalledWith("Leave without saving this receipt?");
    expect(router.currentRoute.value.path).toBe("/receipts");
    confirm.mockReturnValue(true);
    await router.push("/");
    expect(router.currentRoute.value.path).toBe("/");
    vi.unstubAllGlobals();
  });

  it("lists the six newest receipts with refunds subtracted", async () => {
    useWorkspaceStore().personal();
    const budget = useBudgetStore();
    for (let day = 1; day <= 7; day += 1) {
      const date = `2025-03-0${day}`;
      budget.addTransaction({ amount: 4, type: "expense", category: "5", description: "a", date, merchant: `Shop ${day}`, receiptId: `r${day}` } as never);
      budget.addTransaction({ amount: 1, type: "expense", category: "5", description: "b", date, merchant: `Shop ${day}`, receiptId: `r${day}`, refund: true } as never);
    }
    const { w, router } = await mountPage();
    const rows = w.findAll(".recent-receipt");
    expect(rows.map((r) => r.text())).toEqual(
      [7, 6, 5, 4, 3, 2].map((d) => `Shop ${d}Mar ${d}, 2025 · 2 items$3.00`),
    );
    await rows[0]!.trigger("click");
    await flushPromises();
    expect(router.currentRoute.value.fullPath).toBe("/transactions?receipt=r7");
  });
});
