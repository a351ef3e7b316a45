// Page-side helpers of the real-recognition checks, injected as is into the
// browser build (browser test, bench) and into the desktop window (window
// test, bench): renders a shop receipt on a canvas, saves it as PNG, drops it
// on the Receipts page and reads what the editor shows.
//
//   window.__qmReceipt.expected          what a correct reading gives
//   await window.__qmReceipt.scan(ms)    drop the photo and wait for the editor:
//                                        { ms, merchant, total, items: [[description, price]] }
(() => {
  const lines = [
    ["GREEN GROCER", ""],
    ["2025-03-04", ""],
    ["Milk", "3.49"],
    ["Bread", "2.25"],
    ["Apples", "4.10"],
    ["Subtotal", "9.84"],
    ["Tax", "0.79"],
    ["Total", "10.63"],
  ];
  const expected = {
    merchant: "GREEN GROCER",
    total: "10.63",
    items: [
      ["Milk", "3.49"],
      ["Bread", "2.25"],
      ["Apples", "4.10"],
    ],
  };

  function render() {
    const width = 900;
    const row = 72;
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = lines.length * row + 120;
    const context = canvas.getContext("2d");
    context.fillStyle = "#fff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = "#111";
    context.font = "44px 'DejaVu Sans Mono', monospace";
    context.textBaseline = "alphabetic";
    lines.forEach(([label, price], i) => {
      const y = 100 + i * row;
      context.textAlign = "left";
      context.fillText(label, 60, y);
      if (price) {
        context.textAlign = "right";
        context.fillText(price, width - 60, y);
      }
    });
    return new Promise((resolve) => canvas.toBlob((blob) => resolve(new File([blob], "receipt.png", { type: "image/png" })), "image/png"));
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  async function until(test, ms) {
    const end = Date.now() + ms;
    for (;;) {
      const value = test();
      if (value) return value;
      if (Date.now() > end) throw new Error("timed out");
      await sleep(50);
    }
  }

  async function scan(limitMs = 90000) {
    const zone = await until(() => document.querySelector(".page-receipts .drop-zone"), 15000);
    const file = await render();
    const data = new DataTransfer();
    data.items.add(file);
    const started = performance.now();
    const drop = new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: data });
    if (drop.dataTransfer && drop.dataTransfer.files.length === 1) {
      zone.dispatchEvent(drop);
    } else {
      // A web view whose drag events carry no given data: the picker takes the file instead.
      const picker = document.querySelector("input[aria-label='Choose receipt image']");
      picker.files = data.files;
      picker.dispatchEvent(new Event("change", { bubbles: true }));
    }
    const editor = await until(() => document.querySelector(".receipt-editor") || document.querySelector(".page-receipts [role=alert]"), limitMs);
    const ms = Math.round(performance.now() - started);
    if (!editor.classList.contains("receipt-editor")) throw new Error(`no draft: ${editor.textContent}`);
    // The summary view holds the merchant, the total and every item.
    const all = [...editor.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith("All items"));
    if (all) all.click();
    await until(() => editor.querySelector(".receipt-summary"), 5000);
    const input = (label) =>
      [...editor.querySelectorAll("label.field")].find((l) => l.querySelector(".field-label")?.textContent.trim() === label)?.querySelector("input")?.value;
    const items = [...editor.querySelectorAll(".receipt-line")].map((b) => {
      const name = b.querySelector(".line-text strong").textContent.trim();
      const price = (b.getAttribute("aria-label").match(/price ([\d.]+)/) || [])[1] || "";
      return [name, price];
    });
    return { ms, merchant: input("Merchant"), total: input("Total paid"), items };
  }

  /** Leaves the review (so the next scan can start) without the leave prompt. */
  function discard() {
    const button = [...document.querySelectorAll(".page-receipts button")].find((b) => b.textContent.trim() === "Discard receipt");
    if (button) button.click();
  }

  window.__qmReceipt = { expected, scan, discard };
})();
