// Browser entry of the storage benchmark: the real budget store, committing
// generated budgets into the page's own local storage.
import { createPinia, setActivePinia } from "pinia";
import { emptyBudget, newId } from "@core";
import type { BudgetDocument, Transaction } from "@core";
import { useBudgetStore } from "../web/src/stores/budget";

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

interface Outcome {
  attempts: Attempt[];
  largest: Attempt | undefined;
  smallestFailing: Attempt | undefined;
  reloaded: number;
  reloadError: string;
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
  return { attempts, largest, smallestFailing, reloaded: again.transactions.length, reloadError: again.error };
}

(window as unknown as { runStorageBench: typeof run }).runStorageBench = run;
