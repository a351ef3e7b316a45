// One real recognition in Chromium: a receipt rendered at test time is
// dropped on the Receipts page of the built page, read by the bundled engine
// from the page's own files, and checked in the editor.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { useHarness } from "./useHarness";

const helpers = readFileSync(new URL("./receipt-scan.js", import.meta.url), "utf8");

const h = useHarness();

describe("receipt recognition in the browser build", () => {
  it("reads the merchant, the total and the items of a rendered receipt, asking nothing outside the page", async () => {
    const context = await h.newContext({ now: "2025-03-10T10:00:00-04:00" });
    const outside: string[] = [];
    context.on("request", (request) => {
      if (!request.url().startsWith(h.baseUrl) && !request.url().startsWith("data:") && !request.url().startsWith("blob:")) outside.push(request.url());
    });
    await context.addInitScript(helpers);
    const page = await context.newPage();
    await page.goto(`${h.baseUrl}#/receipts`);
    const read = await page.evaluate(() => (window as unknown as { __qmReceipt: { scan(ms: number): Promise<unknown> } }).__qmReceipt.scan(90_000));
    const expected = await page.evaluate(() => (window as unknown as { __qmReceipt: { expected: unknown } }).__qmReceipt.expected);
    expect(read).toMatchObject(expected as object);
    expect(outside).toEqual([]);
    await context.close();
  }, 120_000);
});
