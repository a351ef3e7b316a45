import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { detectBarcode, lookupProduct, productOrigin } from "./product";
import { readFileSync } from "node:fs";
import { installFakeCanvas, installFakeImage, photoFile } from "./fakeCanvas";

const milk = "036000291452"; // a valid UPC-A
let now = 1_000_000;

function reply(status: number, body: unknown = {}): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

beforeEach(() => {
  // Every test starts well clear of the previous lookup.
  now += 60_000;
  vi.spyOn(Date, "now").mockImplementation(() => now);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("lookupProduct", () => {
  it("asks the product database for the code alone, without credentials, cache, referrer or redirects", async () => {
    const fetch = vi.fn(async () =>
      reply(200, { status: 1, code: milk, product: { code: `00${milk}`, product_name: "Lait", product_name_en: "Whole\nmilk\u202e", brands: "Dairy Co" } }),
    );
    vi.stubGlobal("fetch", fetch);
    const signal = new AbortController().signal;
    expect(await lookupProduct("0360-0029 1452", signal)).toEqual({ name: "Whole milk", brand: "Dairy Co" });
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe(`${productOrigin}/api/v2/product/${milk}.json?fields=code,product_name,product_name_en,brands`);
    expect(init).toMatchObject({
      method: "GET",
      credentials: "omit",
      cache: "no-store",
      referrerPolicy: "no-referrer",
      redirect: "error",
      headers: { "X-User-Agent": "Quillmoor/1.0.4 (https://www.vantreel.com)" },
      signal,
    });
  });

  it("uses the origin of the one build setting that the native policy reads", () => {
    // The tests run from web/.
    expect(productOrigin).toBe(readFileSync("../config/product-origin.txt", "utf8").trim());
  });

  it.each([
    ["status 0", reply(200, { status: 0, code: milk })],
    ["another product's code", reply(200, { status: 1, code: milk, product: { code: "4006381333931", product_name: "Pen" } })],
    ["no name at all", reply(200, { status: 1, code: milk, product: { brands: "Dairy Co" } })],
    ["404", reply(404)],
  ])("gives nothing for %s", async (_what, answer) => {
    vi.stubGlobal("fetch", async () => answer);
    expect(await lookupProduct(milk, new AbortController().signal)).toBeNull();
  });

  it("falls back to the general name, takes the top-level code, and cuts long names to 160", async () => {
    vi.stubGlobal("fetch", async () => reply(200, { status: 1, code: milk, product: { product_name: "x".repeat(300), brands: 7 } }));
    expect(await lookupProduct(milk, new AbortController().signal)).toEqual({ name: "x".repeat(160), brand: "" });
  });

  it.each([
    ["busy", async () => reply(429), "Open Food Facts is busy. Try again later."],
    ["failing", async () => reply(503), "Lookup unavailable. Enter the name or try again later."],
    ["unreachable", async () => Promise.reject(new TypeError("Failed to fetch")), "Couldn’t reach Open Food Facts. You can still enter the name."],
  ])("fails when the database is %s", async (_what, answer, message) => {
    vi.stubGlobal("fetch", answer);
    await expect(lookupProduct(milk, new AbortController().signal)).rejects.toThrow(message);
  });

  it("refuses a bad code, a cancelled lookup and a second lookup within a second", async () => {
    const fetch = vi.fn(async () => reply(404));
    vi.stubGlobal("fetch", fetch);
    const signal = new AbortController().signal;
    for (const code of ["03600029145", "00000000", "036000291453"]) {
      await expect(lookupProduct(code, signal)).rejects.toThrow("Check the product barcode.");
    }
    const cancelled = new AbortController();
    cancelled.abort();
    await expect(lookupProduct(milk, cancelled.signal)).rejects.toThrow("Lookup canceled.");
    expect(fetch).not.toHaveBeenCalled();

    await lookupProduct(milk, signal);
    now += 999;
    await expect(lookupProduct(milk, signal)).rejects.toThrow("Wait a moment before the next lookup.");
    now += 1;
    await lookupProduct(milk, signal);
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it("reports a lookup cancelled in flight as unreachable", async () => {
    const controller = new AbortController();
    vi.stubGlobal("fetch", (_url: string, init: RequestInit) =>
      new Promise((_, reject) => init.signal!.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")))),
    );
    const lookup = lookupProduct(milk, controller.signal);
    controller.abort();
    await expect(lookup).rejects.toThrow("Couldn’t reach Open Food Facts. You can still enter the name.");
  });
});

describe("detectBarcode", () => {
  const detector = (values: string[]) =>
    class {
      async detect() {
        return values.map((rawValue) => ({ rawValue }));
      }
    };

  beforeEach(() => {
    installFakeCanvas();
    installFakeImage({ width: 800, height: 600 });
  });

  it.each([
    ["one code found twice", [milk, "hello", milk], milk],
    ["two different codes", [milk, "4006381333931"], null],
    ["nothing", [], null],
  ])("reads %s", async (_what, found, expected) => {
    vi.stubGlobal("BarcodeDetector", detector(found));
    const read = detectBarcode(photoFile());
    if (expected) expect(await read).toBe(expected);
    else await expect(read).rejects.toThrow("Capture one clear product barcode or enter the digits.");
  });

  it("finds nothing where the platform has no detector", async () => {
    await expect(detectBarcode(photoFile())).rejects.toThrow("Capture one clear product barcode or enter the digits.");
  });
});
