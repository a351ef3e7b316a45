// Injected after web/e2e/receipt-scan.js by the window tests: one real
// recognition of a rendered receipt in the desktop window, then the product
// lookup through the page's own code, which the window's content security
// policy must let through (the lookup fails only for want of a network).
// With a run count above 1 (the bench fills it in) it scans that many times and reports the
// times instead.
(async () => {
  const until = async (f, ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const v = f();
      if (v) return v;
      await sleep(50);
    }
    return null;
  };
  const runs = Number("__RUNS__") || 1;
  const violations = [];
  document.addEventListener("securitypolicyviolation", (e) => violations.push(`${e.violatedDirective} ${e.blockedURI} ${e.sourceFile}:${e.lineNumber}`));
  try {
    await until(() => document.querySelector(".shell"), 15000);
    location.hash = "#/receipts";
    const times = [];
    let read;
    for (let i = 0; i < runs; i += 1) {
      if (i > 0) {
        window.__qmReceipt.discard();
        await until(() => document.querySelector(".page-receipts .drop-zone"), 5000);
      }
      read = await window.__qmReceipt.scan(90000);
      times.push(read.ms);
    }
    if (runs > 1) {
      await log({ times });
    } else {
      const expected = window.__qmReceipt.expected;
      check("the window reads the merchant of a rendered receipt", read.merchant === expected.merchant, read);
      check("the window reads its total", read.total === expected.total, read);
      check("the window reads its items", JSON.stringify(read.items) === JSON.stringify(expected.items), read);

      // The product lookup of the first item, through the barcode panel.
      const click = (text) => [...document.querySelectorAll(".receipt-editor button")].find((b) => b.textContent.trim().startsWith(text))?.click();
      click("One at a time");
      await sleep(100);
      click("Add barcode");
      const digits = await until(() => document.querySelector(".receipt-product input[inputmode=numeric]"), 3000);
      digits.value = "036000291452";
      digits.dispatchEvent(new Event("input", { bubbles: true }));
      await sleep(50);
      click("Look up on Open Food Facts");
      const status = await until(() => document.querySelector(".receipt-product [role=status]")?.textContent.trim(), 15000);
      check("the lookup goes out and fails only for want of a network", status === "Couldn’t reach Open Food Facts. You can still enter the name.", status);
      // (The model's schema library probes once for eval, which the policy refuses; only connections count here.)
      const connects = () => violations.filter((v) => v.startsWith("connect-src"));
      check("the policy let the page's product lookup through", connects().length === 0, violations);
      // The listener sees what the policy refuses.
      await fetch("https://refused.invalid/api/v2/product/1.json").catch(() => {});
      await until(() => connects().length > 0, 3000);
      check("the policy refuses any other outside address", connects().some((v) => v.includes("refused.invalid")), violations);
    }
  } catch (error) {
    check("receipt checks", false, String(error && error.message ? error.message : error));
  }
  await log({ done: true });
  setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
})();
