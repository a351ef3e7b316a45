// Injected by the close-after-save window test and bench: reports what the previous run
// saved, saves a new budget (its first transaction's description is this
// run's token) and a small probe key, then closes the window after the
// configured delay (the menu item or the close button), or tells the bench
// to send SIGTERM.
(async () => {
  const cfg = __CONFIG__;
  for (let i = 0; i < 100 && !document.querySelector("#app")?.children.length; i++) await sleep(50);
  await sleep(300);
  const key = "quillmoor.ledger.v1";
  let seen = null;
  try {
    seen = JSON.parse(localStorage.getItem(key)).transactions[0].description;
  } catch {}
  const probe = localStorage.getItem("quillmoor.close-probe");
  const doc = {
    version: 1,
    transactions: [],
    recurringTransactions: [],
    categories: [],
    settings: { currency: "USD", startOfWeek: 0, defaultCategories: true },
  };
  for (let i = 0; i < Math.max(1, cfg.count); i++) {
    doc.transactions.push({ id: `t${i}`, date: "2026-01-01", amount: 1, type: "expense", category: "7", description: i === 0 ? cfg.token : `entry ${i}`, isRecurring: false });
  }
  let error = null;
  try {
    localStorage.setItem(key, JSON.stringify(doc));
    localStorage.setItem("quillmoor.close-probe", cfg.token);
  } catch (e) {
    error = String(e);
  }
  if (cfg.method === "menu") setTimeout(() => test({ op: "menu", path: "Window/Close Window" }), cfg.delay);
  if (cfg.method === "button") setTimeout(() => test({ op: "close-button" }), cfg.delay);
  log({ seen, probe, saved: true, error });
})();
