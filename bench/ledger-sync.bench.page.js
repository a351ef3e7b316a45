// Injected into the desktop window by ledger-sync.bench.ts. Links a new CSV
// in the given folder, then keeps adding transactions ("page-N") at random intervals
// until the outside writer's last row ("ext-final") has reached the budget.
// A conflict is counted once per offered file version; the page's entries
// missing from that version are noted as shown, and the file version is
// taken, as a user choosing the file would. At the end the window waits
// until it is in step and reports its entries.
(async () => {
  const channel = window.webkit.messageHandlers.quillmoorTest;
  const log = (obj) => channel.postMessage({ op: "log", text: JSON.stringify(obj) });
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (cond, ms) => {
    const end = Date.now() + ms;
    while (!(await cond()) && Date.now() < end) await sleep(50);
  };
  try {
    await until(() => document.querySelector("#app")?.__vue_app__, 15000);
    const pinia = document.querySelector("#app").__vue_app__.config.globalProperties.$pinia;
    const budget = pinia._s.get("budget");
    const workspace = pinia._s.get("workspace");
    const linked = pinia._s.get("linked-ledger");
    await until(() => workspace.ready, 15000);

    const picking = linked.pick(true);
    await until(() => channel.postMessage({ op: "answer-file-dialog", path: "__CSV__" }), 10000);
    await picking;
    if (!linked.file) {
      await log({ error: `not linked: ${linked.problem}` });
      return;
    }
    await log({ linked: true });

    const category = budget.data.categories.find((c) => c.type === "expense").id;
    const edits = [];
    const shown = new Set();
    const problems = {};
    let conflicts = 0;
    let offered = null;
    let n = 0;

    const conflict = () => linked.file && linked.preview && linked.problem.startsWith("Both copies changed.");
    // Takes the offered file version; on a refusal (the file moved on), asks
    // for a fresh check so that the next offer is current.
    const resolve = async () => {
      const preview = linked.preview;
      if (preview !== offered) {
        offered = preview;
        conflicts++;
      }
      const inFile = new Set(preview.data.transactions.map((t) => t.description));
      for (const t of budget.data.transactions) {
        if (t.description.startsWith("page-") && !inFile.has(t.description)) shown.add(t.description);
      }
      if (linked.busy) return sleep(50);
      linked.accept();
      const request = workspace.modal;
      if (request && request.type === "confirm") {
        try {
          await request.run();
        } catch {
          workspace.close();
          await linked.check(true);
          return;
        }
      }
      workspace.close();
    };
    const note = () => {
      if (linked.problem && !linked.problem.startsWith("Both copies changed.")) {
        problems[linked.problem] = (problems[linked.problem] || 0) + 1;
      }
    };

    const finalSeen = () => budget.data.transactions.some((t) => t.id === "ext-final");
    while (!finalSeen()) {
      note();
      if (conflict()) {
        await resolve();
        continue;
      }
      const description = `page-${n++}`;
      try {
        budget.addTransaction({ amount: 1.5, type: "expense", category, description, date: budget.todayISO });
        edits.push(description);
      } catch (e) {
        problems[`add: ${e.message}`] = (problems[`add: ${e.message}`] || 0) + 1;
      }
      await sleep(150 + Math.random() * 900);
    }

    // Settle: in step, no problem, nothing running, twice in a row.
    let steady = 0;
    const end = Date.now() + 60000;
    while (steady < 2 && Date.now() < end) {
      note();
      if (conflict()) await resolve();
      else if (linked.busy) await sleep(100);
      else if (!linked.checked || linked.problem) await linked.check(true);
      steady = linked.checked && !linked.problem && !linked.busy && !linked.preview ? steady + 1 : 0;
      await sleep(300);
    }
    await log({ result: { edits, shown: [...shown], conflicts, problems, steady: steady >= 2 } });
  } catch (e) {
    await log({ error: String(e && e.stack ? e.stack : e) });
  }
})();
