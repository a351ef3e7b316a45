// Injected by the linked-ledger window test. Links a new CSV through the
// "Budget file" panel, then follows the file both ways against the real
// commands: edits in the window reach the file, a rewrite from outside (done
// by the harness on a "rewrite" line) reaches the window on "Check file",
// both changed shows the conflict with nothing overwritten, and disconnecting
// keeps both sides. The harness checks the files on disk afterwards.
(async () => {
  const until = async (cond, ms = 5000) => {
    const end = Date.now() + ms;
    for (;;) {
      const value = await cond();
      if (value || Date.now() > end) return value;
      await sleep(50);
    }
  };
  const csvPath = "__CSV__";
  const otherPath = "__OTHER__";
  const fileText = async () => {
    try {
      return (await call("ledger_read", {})).text;
    } catch (e) {
      return `error: ${e instanceof Error ? e.message : String(e)}`;
    }
  };
  const button = (label) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label);
  const press = async (label) => {
    const b = await until(() => button(label));
    if (b) b.click();
    return !!b;
  };
  // Answers the file dialog with `path`, again until it closes: an open
  // dialog still loading its folder keeps itself open on the first answer.
  const choose = async (path) => {
    await until(() => test({ op: "answer-file-dialog", path }));
    await until(async () => {
      await sleep(300);
      return !(await test({ op: "answer-file-dialog", path }));
    });
  };
  const panelText = () => document.querySelector(".linked-ledger")?.textContent ?? "";
  const alertText = () => document.querySelector(".linked-ledger [role=alert]")?.textContent.trim() ?? "";
  try {
    await until(() => document.querySelector("#app")?.__vue_app__ && document.querySelector(".shell"), 10000);
    const pinia = document.querySelector("#app").__vue_app__.config.globalProperties.$pinia;
    const budget = pinia._s.get("budget");
    const category = budget.data.categories.find((c) => c.type === "expense").id;
    const add = (description) =>
      budget.addTransaction({ amount: 4.25, type: "expense", category, description, date: budget.todayISO });
    location.hash = "#/data";

    // Link a new CSV.
    check("the panel offers to create a linked CSV", await press("Create linked CSV"), panelText());
    await choose(csvPath);
    await until(() => panelText().includes("Up to date with the file on this device."));
    check("the new CSV is linked and in step", panelText().includes("ledger.csv") && panelText().includes("Up to date"), panelText());
    const first = await fileText();
    check("the new CSV holds the budget's full ledger", first.startsWith("record,id,date,type,amount,") && first.includes("\r\nend,quillmoor.v1,"), first.slice(0, 80));

    // A lone surrogate (a restored backup may hold one) reaches the file as
    // U+FFFD, and the page's fingerprints are those of the file's bytes.
    const hexOf = async (text) =>
      [...new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text)))].map((b) => b.toString(16).padStart(2, "0")).join("");
    const lone = add("Lone \ud800 half");
    const replaced = await until(async () => (await fileText()).includes("Lone \ufffd half"), 3000);
    check("a lone surrogate is written to the file as U+FFFD", replaced, (await fileText()).slice(-300));
    const inStep = await until(async () => {
      const link = JSON.parse(localStorage.getItem("quillmoor.link.v1") || "null");
      const hex = await hexOf(await fileText());
      return link && link.base === hex && link.local === hex && panelText().includes("Up to date") ? { link, hex } : null;
    });
    check("the file's fingerprint is the page's after that write", !!inStep, localStorage.getItem("quillmoor.link.v1"));
    budget.deleteTransaction(lone.id);
    await until(async () => !(await fileText()).includes("Lone "), 3000);
    await until(() => panelText().includes("Up to date"));

    // An edit in the window reaches the file within a second.
    const added = Date.now();
    add("Window coffee");
    const followed = await until(async () => (await fileText()).includes("Window coffee"), 1000);
    check("a transaction added in the window is in the file within a second", followed, { ms: Date.now() - added });
    await until(() => button("Check file") && !button("Check file").disabled && panelText().includes("Up to date"));

    // A rewrite from outside reaches the window on "Check file".
    const outside = (await fileText()).replace("Window coffee", "Outside coffee");
    await log({ rewrite: outside });
    await until(async () => (await fileText()) === outside);
    await press("Check file");
    const taken = await until(() => budget.data.transactions.some((t) => t.description === "Outside coffee"));
    check("the window follows a file rewritten outside", taken, budget.data.transactions.map((t) => t.description));
    check("the window's own copy is gone", !budget.data.transactions.some((t) => t.description === "Window coffee"));
    await until(() => panelText().includes("Up to date"));

    // Both changed: the conflict, nothing overwritten either way.
    const theirs = (await fileText()).replace("Outside coffee", "Outside tea");
    await log({ rewrite: theirs });
    await until(async () => (await fileText()) === theirs);
    add("Window bread");
    await until(() => alertText().startsWith("Both copies changed."));
    check("both changed shows the conflict", alertText() === "Both copies changed. Saving to the CSV is paused. Export a copy here before choosing which budget to keep.", alertText());
    await sleep(1200);
    check("the file is not overwritten in a conflict", (await fileText()) === theirs);
    const ours = budget.data.transactions.map((t) => t.description).sort();
    check("the budget is not overwritten in a conflict", JSON.stringify(ours) === JSON.stringify(["Outside coffee", "Window bread"]), ours);
    await test({ op: "screenshot", path: "__SHOT__" });
    check("the file's version is offered", !!button("Use file version") && panelText().includes("1 transactions"), panelText());

    // Disconnect keeps both sides.
    await press("Disconnect file");
    await until(() => button("Create linked CSV"));
    const after = budget.data.transactions.map((t) => t.description).sort();
    check("disconnecting keeps this device's budget", JSON.stringify(after) === JSON.stringify(ours), after);
    const read = await fileText();
    check("disconnecting forgets the link natively", read.startsWith("error:"), read);
    await log({ keep: "disconnected" });

    // A transactions-only CSV opened as a ledger is refused and leaves no link.
    await press("Open existing CSV");
    await choose(otherPath);
    await until(() => alertText() !== "");
    check("a transactions-only CSV is refused", alertText() === "Select a full Quillmoor CSV. Use Import for individual transaction exports.", alertText());
    const none = await until(async () => (await fileText()).startsWith("error:"));
    check("the refused CSV leaves no native link", none);
    check("the refused CSV leaves no link in the page", !!button("Create linked CSV") && localStorage.getItem("quillmoor.link.v1") === null);
  } catch (e) {
    check("ledger checks ran", false, String(e && e.stack ? e.stack : e));
  }
  await log({ done: true });
  setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), 300);
})();
