// Browser entry of the storage benchmark: the real budget store, committing
// generated budgets into the page's own local storage.
import { createPinia, setActivePinia } from "pinia";
import { backupText, emptyBudget, newId } from "@core";
import type { BudgetDocument, Transaction } from "@core";
import { useBudgetStore } from "../web/src/stores/budget";
import { MemoryStorage, useStorage } from "../web/src/platform/storage";

const merchants = ["Cedar Street Market", "Corner coffee", "Transit pass", "Pine & Hearth", "Power bill", "Market Hall"];
const categories = ["5", "6", "7", "8", "9", "10", "11", "12"];

function generated(count: number): BudgetDocument {
  const transactions: Transaction[] = [];
  for (let i = 0; i < count; i++) {
    const day = (i % 28) + 1;
    const month = ((Math.floor(i / 28) % 12) + 1).toString().padStart(2, "0");
    const year = 2000 + (Math.floor(i / 336) % 26);
    const entry: Transaction = {
      id: newId(),
      amount: (((i * 7919) % 100000) + 1) / 100,
      type: "expense",
      category: categories[i % categories.length]!,
      description: `${merchants[i % merchants.length]} purchase ${i % 97}`,
      date: `${year}-${month}-${day.toString().padStart(2, "0")}`,
      isRecurring: false,
    };
    if (i % 3 === 0) entry.tags = ["household"];
    transactions.push(entry);
  }
  return { ...emptyBudget(), transactions };
}

interface Attempt {
  count: number;
  chars: number;
  ok: boolean;
  ms: number;
  message: string;
  error: string;
  keptStored: boolean;
  keptData: boolean;
}

interface FullBudget {
  commitMs: number;
  editMs: number;
  sortMs: number;
  backupTextMs: number;
  chars: number;
}

/** The work one change costs on a budget of 50,000 transactions, storage aside. */
function fullBudget(): FullBudget {
  useStorage(new MemoryStorage());
  try {
    setActivePinia(createPinia());
    const store = useBudgetStore();
    store.loadFromLocalStorage(false);
    const doc = generated(49_999);
    let start = performance.now();
    store.commit(doc);
    const commitMs = performance.now() - start;
    start = performance.now();
    store.addTransaction({ amount: 4.5, type: "expense", category: "7", description: "Coffee", date: "2025-03-01" });
    const editMs = performance.now() - start;
    start = performance.now();
    const sorted = store.sortedTransactions.length;
    const sortMs = performance.now() - start;
    start = performance.now();
    const text = backupText(store.data);
    const backupTextMs = performance.now() - start;
    if (sorted !== 50_000) throw new Error("unexpected size");
    return { commitMs, editMs, sortMs, backupTextMs, chars: text.length };
  } finally {
    useStorage(null);
  }
}

interface Outcome {
  attempts: Attempt[];
  largest: Attempt | undefined;
  smallestFailing: Attempt | undefined;
  reloaded: number;
  reloadError: string;
  full: FullBudget;
}

function run(): Outcome {
  localStorage.clear();
  setActivePinia(createPinia());
  const store = useBudgetStore();
  store.loadFromLocalStorage(false);
  const attempts: Attempt[] = [];
  const attempt = (count: number): Attempt => {
    const doc = generated(count);
    const chars = JSON.stringify({ version: 1, ...doc }).length;
    const beforeStored = localStorage.getItem("quillmoor.ledger.v1");
    const beforeData = store.data;
    const start = performance.now();
    let ok = true;
    let message = "";
    try {
      store.commit(doc);
    } catch (cause) {
      ok = false;
      message = cause instanceof Error ? cause.message : String(cause);
    }
    const ms = performance.now() - start;
    const result: Attempt = {
      count,
      chars,
      ok,
      ms,
      message,
      error: store.error,
      keptStored: ok || localStorage.getItem("quillmoor.ledger.v1") === beforeStored,
      keptData: ok || store.data === beforeData,
    };
    attempts.push(result);
    return result;
  };
  // Grow by doubling from 1,000, then bisect between the last success and the
  // first failure down to 100 transactions.
  let lo = 0;
  let hi = 0;
  for (let n = 1000; n <= 50_000; n = Math.min(n * 2, 50_000)) {
    if (attempt(n).ok) lo = n;
    else {
      hi = n;
      break;
    }
    if (n === 50_000) break;
  }
  while (hi && hi - lo > 100) {
    const mid = Math.round((lo + hi) / 2);
    if (attempt(mid).ok) lo = mid;
    else hi = mid;
  }
  const largest = attempts.filter((a) => a.ok).sort((a, b) => b.count - a.count)[0];
  const smallestFailing = attempts.filter((a) => !a.ok).sort((a, b) => a.count - b.count)[0];
  // A second store, as after a restart, reads back what the last commit stored.
  setActivePinia(createPinia());
  const again = useBudgetStore();
  again.loadFromLocalStorage(false);
  const reloaded = again.transactions.length;
  const reloadError = again.error;
  localStorage.clear();
  return { attempts, largest, smallestFailing, reloaded, reloadError, full: fullBudget() };
}

(window as unknown as { runStorageBench: typeof run }).runStorageBench = run;
