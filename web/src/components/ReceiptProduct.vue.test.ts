import { describe, expect, it, vi } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { reactive } from "vue";
import type { ReceiptLine } from "@core";
import ReceiptProduct from "./ReceiptProduct.vue";
import { useStoreTestContext } from "../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");
const milk = "036000291452";

function mountPanel(line: Partial<ReceiptLine> = {}) {
  const model = reactive<ReceiptLine>({ description: "WHL MLK", amount: "3.49", category: "", person: "", tags: [], ...line });
  const w = mount(ReceiptProduct, { props: { line: model, merchant: "Shop" }, global: { plugins: [ctx.pinia] } });
  return { w, line: model };
}
const button = (w: ReturnType<typeof mountPanel>["w"], text: string) => w.findAll("button").find((b) => b.text().trim().startsWith(text))!;

describe("ReceiptProduct", () => {
  it("keeps only a valid code on the line, and names the item from a found product", async () => {
    vi.stubGlobal("fetch", async () =>
      new Response(JSON.stringify({ status: 1, code: milk, product: { product_name: "Whole milk", brands: "Dairy Co" } }), { status: 200 }),
    );
    const { w, line } = mountPanel({ barcode: "12345670" });
    expect(w.text()).toContain("Barcode 12345670");
    await button(w, "Barcode").trigger("click");
    await w.find("input").setValue("0360 0029 145");
    expect(line.barcode).toBeUndefined();
    expect(w.text()).toContain("Check the digits. Use a valid 8, 12, 13 or 14 digit product code.");
    await w.find("input").setValue(milk);
    expect(line.barcode).toBe(milk);
    await button(w, "Look up on Open Food Facts").trigger("click");
    await flushPromises();
    expect(w.text()).toContain("Whole milk");
    expect(w.text()).toContain("Product data © Open Food Facts contributors · ODbL 1.0");
    await button(w, "Use product name").trigger("click");
    expect(line).toMatchObject({ description: "Whole milk", category: "Groceries" });
    expect(line.tags.length).toBeGreaterThan(0);
    expect(w.text()).toContain("Barcode 036000291452");
    vi.unstubAllGlobals();
  });

  it("reports a lookup that has not answered after 8.5 seconds as timed out", async () => {
    vi.advanceTimersByTime(5_000); // clear of any earlier lookup
    vi.stubGlobal("fetch", (_url: string, init: RequestInit) =>
      new Promise((_, reject) => init.signal!.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")))),
    );
    const { w } = mountPanel({ barcode: milk, category: "Dairy" });
    await button(w, "Barcode").trigger("click");
    await button(w, "Look up on Open Food Facts").trigger("click");
    expect(w.text()).toContain("Checking…");
    await vi.advanceTimersByTimeAsync(8_499);
    expect(w.find("[role=status]").text()).toBe("");
    await vi.advanceTimersByTimeAsync(1);
    await flushPromises();
    expect(w.find("[role=status]").text()).toBe("Lookup timed out. Try again or enter the name.");
    vi.unstubAllGlobals();
  });
});
