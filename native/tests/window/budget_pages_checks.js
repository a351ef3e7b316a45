// Injected by the window test of the budget pages: opens the example budget,
// walks the Transactions, Budgets, Recurring and Spending graph pages and the
// category dialog, checks what each shows and keeps a screenshot of each.
(async () => {
  const until = async (cond) => {
    for (let i = 0; i < 100 && !cond(); i++) await sleep(100);
    return !!cond();
  };
  const $ = (s) => document.querySelector(s);
  const button = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
  const shot = (name) => test({ op: "screenshot", path: `__SHOT_DIR__/window-${name}.png` });
  try {
    await until(() => button("Explore example"));
    button("Explore example").click();
    check("example budget opened", await until(() => $(".balance-figure")));

    const pages = [
      ["/transactions", "Transactions", ".entry-row", () => /^\d+ entr(y|ies)$/.test($(".count").textContent.trim())],
      ["/budgets", "Budgets", ".limit-line", () => $(".strip") !== null],
      ["/recurring", "Recurring", ".schedule-row", () => /planned entries$/.test($(".panel-head .small").textContent)],
      ["/graph", "Spending graph", ".node", () => $(".curves path") !== null && $("#graph-details") !== null],
    ];
    for (const [path, title, marker, shows] of pages) {
      location.hash = `#${path}`;
      const shown = await until(() => document.title === `${title} · Quillmoor` && $(marker));
      check(`${title} page shows its content`, shown && shows(), document.title);
      await sleep(300);
      check(`${title} screenshot`, await shot(path.slice(1)));
    }

    location.hash = "#/budgets";
    await until(() => button("Add category"));
    button("Add category").click();
    check("category dialog opens", await until(() => $("#dialog-title")?.textContent === "Add category"));
    await sleep(300);
    check("category dialog screenshot", await shot("category-dialog"));
    button("Cancel").click();
    check("category dialog closes", await until(() => !$("dialog[open]")));
  } catch (error) {
    check("budget pages walk", false, String(error && error.message ? error.message : error));
  }
  await log({ done: true });
  setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
})();
