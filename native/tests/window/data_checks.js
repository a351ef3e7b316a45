// Injected by the Import & export window test: opens the page, picks a
// transactions CSV in the GTK dialog of the page's own file input (opened by
// a real key press), confirms the import, then saves a JSON backup through
// the native save dialog. The harness checks the saved file afterwards; the
// previewed page is kept as a screenshot.
(async () => {
  // Waits until `cond` holds (or about 10 s pass).
  const until = async (cond) => {
    for (let i = 0; i < 100; i++) {
      const value = await cond();
      if (value) return value;
      await sleep(100);
    }
    return null;
  };
  const button = (root, name) => [...root.querySelectorAll("button")].find((b) => b.textContent.trim() === name);
  try {
    await until(() => document.querySelector(".shell"));
    // The frame may still settle its start route; ask again until the page shows.
    const kind = await until(() => {
      if (location.hash !== "#/data") location.hash = "#/data";
      return document.querySelector("#import-kind");
    });
    check("the Import & export page shows the file type list", !!kind, location.hash);
    kind.value = "transactions";
    kind.dispatchEvent(new Event("change"));
    await sleep(200);
    const input = document.querySelector('input[type="file"]');
    check("the chooser accepts CSV files for this kind", input && input.accept === ".csv", input && input.accept);
    await test({ op: "focus" });
    input.focus();
    await log({ keys: ["space"] });
    const answered = await until(() => test({ op: "answer-file-dialog", path: "__CSV__" }));
    check("the page's file input opens the GTK file dialog", answered === true, answered);
    const preview = await until(() => document.querySelector(".import-preview"));
    const lines = preview ? [...preview.querySelectorAll(":scope > strong, :scope > span")].map((n) => n.textContent.replace(/\s+/g, " ").trim()) : [];
    check(
      "the chosen file is previewed",
      JSON.stringify(lines.slice(0, 2)) === JSON.stringify(["rows.csv", "2 rows · 0 duplicate IDs · 0 due now"]),
      { lines, problem: document.querySelector(".page-problem")?.textContent ?? null },
    );
    if (!preview) throw new Error("no preview");
    await test({ op: "screenshot", path: "__SHOT__" }).then((ok) => check("the previewed page is drawn into a screenshot", ok));
    button(preview, "Import rows").click();
    const dialog = await until(() => document.querySelector("dialog[open]"));
    button(dialog, "Import rows").click();
    const stored = await until(() => {
      const budget = JSON.parse(localStorage.getItem("quillmoor.ledger.v1") || "null");
      return budget && budget.transactions.length === 2 ? budget : null;
    });
    check("the import is stored after the confirmation", stored && stored.transactions.map((t) => t.id).join() === "w1,w2", stored && stored.transactions);

    button(document, "Save JSON backup").click();
    const saved = await until(() => test({ op: "answer-file-dialog", path: "__SAVED__" }));
    check("the backup is saved through the native save dialog", saved === true, saved);
    await sleep(1000);
    check("no problem line after the save", !document.querySelector(".page-problem"), document.querySelector(".page-problem")?.textContent);
  } catch (e) {
    check("data checks ran", false, String(e && e.stack ? e.stack : e));
  }
  await log({ done: true });
  await test({ op: "menu", path: "Window/Close Window" });
})();
