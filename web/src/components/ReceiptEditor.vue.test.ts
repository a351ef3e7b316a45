import { describe, expect, it } from "vitest";
import { mount, type VueWrapper } from "@vue/test-utils";
import { reactive } from "vue";
import type { ReceiptDraft, ReceiptLine } from "@core";
import ReceiptEditor from "./ReceiptEditor.vue";
import ReceiptChoice from "./ReceiptChoice.vue";
import { useStoreTestContext } from "../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");

const item = (description: string, amount: string, extra: Partial<ReceiptLine> = {}): ReceiptLine => ({
  description,
  amount,
  category: "Groceries",
  person: "",
  tags: [],
  ...extra,
});

function mountEditor(draft: ReceiptDraft) {
  const model = reactive(draft);
  const w = mount(ReceiptEditor, {
    props: { draft: model, matches: [], problem: "", duplicate: false, guessedDate: false, rechecking: false, otherMatch: false },
    global: { plugins: [ctx.pinia] },
  });
  return { w, draft: model };
}

const field = (w: VueWrapper, label: string) =>
  w.findAll("label.field").find((l) => l.find(".field-label").text() === label)!.find("input");
const button = (w: VueWrapper, text: string) => w.findAll("button").find((b) => b.text().trim().startsWith(text))!;

describe("ReceiptEditor", () => {
  it("keeps the draft's discount equal to the order discount plus the item discounts", async () => {
    const { w, draft } = mountEditor({
      merchant: "Shop",
      date: "2025-03-04",
      total: "9.00",
      discount: "1.00",
      tax: "",
      lines: [item("Soap", "10.00", { discount: "1.00" })],
    });
    await button(w, "All items").trigger("click");
    expect((field(w, "Order discount").element as HTMLInputElement).value).toBe("");
    await field(w, "Order discount").setValue("1.50");
    expect(draft.discount).toBe("2.50");
    draft.lines[0]!.discount = "";
    await w.vm.$nextTick();
    expect(draft.discount).toBe("1.50");

    await field(w, "Order discount").setValue("1.234");
    expect(w.find(".receipt-totals").exists()).toBe(false);
    expect(w.text()).toContain("Enter positive amounts with up to two decimal places.");
  });

  it("flags an item whose discount eats its price and sends the save to it", async () => {
    const { w } = mountEditor({
      merchant: "Shop",
      date: "2025-03-04",
      total: "2.00",
      discount: "1.00",
      tax: "",
      lines: [item("Gum", "1.00", { discount: "1.00" }), item("Tea", "2.00")],
    });
    await button(w, "All items").trigger("click");
    expect(w.findAll(".receipt-line")[0]!.find(".negative").exists()).toBe(true);
    expect(button(w, "Save receipt").attributes("disabled")).toBeDefined();
    await button(w, "Check 1 item before saving").trigger("click");
    expect(w.text()).toContain("Item 1 of 2");
  });

  it("applies one item's choices to the matching later items and skips them on Next item", async () => {
    const { w, draft } = mountEditor({
      merchant: "Shop",
      date: "2025-03-04",
      total: "4.00",
      discount: "",
      tax: "",
      lines: [
        item("Cola", "1.00", { itemCode: "4455", category: "Drinks", tags: ["fizzy"] }),
        item("COLA 2L", "1.00", { itemCode: "4455", category: "" }),
        item("Chips", "1.00"),
        item("Cola can", "1.00", { itemCode: "4455", category: "" }),
      ],
    });
    await button(w, "Apply to 2 more matching items").trigger("click");
    expect(draft.lines.map((l) => [l.description, l.category])).toEqual([
      ["Cola", "Drinks"],
      ["Cola", "Drinks"],
      ["Chips", "Groceries"],
      ["Cola", "Drinks"],
    ]);
    expect(draft.lines[3]!.tags).toEqual(["fizzy"]);
    expect(draft.lines[3]!.tags).not.toBe(draft.lines[0]!.tags);
    expect(w.text()).toContain("Applied to 2 matching items.");
    expect(w.text()).toContain("Item 3 of 4");
    await button(w, "Next item").trigger("click");
    expect(w.text()).toContain("Check receipt");
  });

  it("keeps the edit section open while a new item's description and price are typed", async () => {
    const { w, draft } = mountEditor({ merchant: "Shop", date: "2025-03-04", total: "3.50", discount: "", tax: "", lines: [item("", "")] });
    const edit = () => w.find("details.item-edit").element as HTMLDetailsElement;
    expect(edit().open).toBe(true);
    await field(w, "Description").setValue("Tea");
    for (const typed of ["3", "3.", "3.5", "3.50"]) {
      expect(edit().open).toBe(true);
      await field(w, "Price").setValue(typed);
    }
    expect(edit().open).toBe(true);
    await button(w, "Review totals").trigger("click");
    await w.find("form").trigger("submit");
    expect(w.emitted("save")).toHaveLength(1);
    expect(draft.lines[0]!.amount).toBe("3.50");

    // Shown again with both fields filled, the line opens closed.
    await button(w, "Back").trigger("click");
    expect(edit().open).toBe(false);
  });

  it("removes the only item and puts it back on undo", async () => {
    const { w, draft } = mountEditor({ merchant: "Shop", date: "2025-03-04", total: "1.00", discount: "", tax: "", lines: [item("Tea", "1.00")] });
    await w.find("button[aria-label='Remove item 1']").trigger("click");
    expect(draft.lines).toHaveLength(0);
    expect(w.text()).toContain("Check receipt");
    expect(w.text()).toContain("Item removed");
    await button(w, "Undo removal").trigger("click");
    expect(draft.lines.map((l) => l.description)).toEqual(["Tea"]);
    expect(w.text()).toContain("Item 1 of 1");
  });

  it("records only the remaining charge when asked, and returns to the full purchase without the card", async () => {
    const { w, draft } = mountEditor({
      merchant: "Shop",
      date: "2025-03-04",
      total: "10.00",
      discount: "",
      tax: "",
      lines: [item("Tea", "6.00"), item("Cake", "4.00")],
      prepaid: { label: "Gift card", amount: "4.00", remaining: "6.00" },
      recordRemaining: false,
    });
    await button(w, "All items").trigger("click");
    await w.findAll("input[type=radio]")[1]!.setValue(true);
    expect(draft.recordRemaining).toBe(true);
    expect(w.findAll(".line-amount strong").map((s) => s.text())).toEqual(["$3.60", "$2.40"]);
    await button(w, "Remove prepaid payment").trigger("click");
    expect(draft.prepaid).toBeUndefined();
    expect(w.findAll(".line-amount strong").map((s) => s.text())).toEqual(["$6.00", "$4.00"]);
  });
});

describe("ReceiptChoice", () => {
  it("adds each non-empty part of a comma list once and refuses a 65th tag", async () => {
    const w = mount(ReceiptChoice, { props: { label: "Tags", options: [], placeholder: "Find or type tags", tags: ["a"] } });
    await w.find("button[aria-label='Choose tags']").trigger("click");
    await w.find("input").setValue(" b, ,a,c ,b");
    await w.find("input").trigger("keydown", { key: "Enter" });
    expect(w.emitted("update:tags")!.at(-1)).toEqual([["a", "b", "c"]]);

    const many = Array.from({ length: 64 }, (_, i) => `t${i}`);
    await w.setProps({ tags: many, options: ["extra"] });
    await w.find("button[aria-label='Choose tags']").trigger("click");
    await w.find("input").setValue("one more");
    await w.find("input").trigger("keydown", { key: "Enter" });
    expect((w.emitted("update:tags")!.at(-1) as string[][])[0]).toHaveLength(64);
  });

  it("clears the person when the selected one is picked again", async () => {
    const w = mount(ReceiptChoice, { props: { label: "Person", options: ["Me", "Kids"], placeholder: "Find or enter a name", value: "Kids" } });
    await w.findAll(".choice-option").find((b) => b.text() === "Kids")!.trigger("click");
    expect(w.emitted("update:value")!.at(-1)).toEqual([""]);
  });
});
