// Injected into the desktop program's own page (automation build) by
// storage.bench.sh: finds the largest generated budget text that local
// storage of the page's origin keeps, writing it the way the budget store
// does (one setItem of the whole compact JSON), and checks that a refused
// write leaves the previous text in place. Reports through the test channel.
(() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmoorTest;
  if (!channel || window.top !== window) return;
  const log = (text) => channel.postMessage({ op: "log", text });
  const key = "quillmoor.bench.v1";
  const merchants = ["Cedar Street Market", "Corner coffee", "Transit pass", "Pine & Hearth", "Power bill", "Market Hall"];
  const categories = ["5", "6", "7", "8", "9", "10", "11", "12"];
  function budgetText(count) {
    const transactions = [];
    for (let i = 0; i < count; i++) {
      const day = String((i % 28) + 1).padStart(2, "0");
      const month = String((Math.floor(i / 28) % 12) + 1).padStart(2, "0");
      const year = 2000 + (Math.floor(i / 336) % 26);
      const entry = {
        id: crypto.randomUUID(),
        amount: (((i * 7919) % 100000) + 1) / 100,
        type: "expense",
        category: categories[i % categories.length],
        description: `${merchants[i % merchants.length]} purchase ${i % 97}`,
        date: `${year}-${month}-${day}`,
        isRecurring: false,
      };
      if (i % 3 === 0) entry.tags = ["household"];
      transactions.push(entry);
    }
    return JSON.stringify({ version: 1, transactions, recurringTransactions: [], categories: [], settings: { currency: "USD", startOfWeek: 0, defaultCategories: true } });
  }
  setTimeout(() => {
    try {
      localStorage.removeItem(key);
      let lo = 0;
      let hi = 0;
      let lastFailure = null;
      const attempt = (count) => {
        const text = budgetText(count);
        const before = localStorage.getItem(key);
        const start = performance.now();
        try {
          localStorage.setItem(key, text);
          log(`attempt ${count} ${text.length} stored ${(performance.now() - start).toFixed(1)}`);
          return true;
        } catch (error) {
          const kept = localStorage.getItem(key) === before;
          lastFailure = { count, chars: text.length, name: error && error.name, kept };
          log(`attempt ${count} ${text.length} refused ${(performance.now() - start).toFixed(1)}`);
          return false;
        }
      };
      for (let n = 1000; ; n = Math.min(n * 2, 50000)) {
        if (attempt(n)) lo = n;
        else {
          hi = n;
          break;
        }
        if (n === 50000) break;
      }
      while (hi && hi - lo > 100) {
        const mid = Math.round((lo + hi) / 2);
        if (attempt(mid)) lo = mid;
        else hi = mid;
      }
      const stored = localStorage.getItem(key);
      log(`largest ${lo} ${stored ? stored.length : 0}`);
      if (lastFailure) log(`failure ${lastFailure.count} ${lastFailure.chars} ${lastFailure.name} kept=${lastFailure.kept}`);
      localStorage.removeItem(key);
    } catch (error) {
      log(`error ${error && error.message}`);
    }
    log("done");
  }, 500);
})();
