// The workspace store: page-wide working state that is not part of the budget
// (the shown month and its summary, formatting, the toast, the one dialog
// request), the start of the page, calendar synchronisation and the switch
// between the personal and the example budget.
import { defineStore } from "pinia";
import { computed, ref, shallowRef } from "vue";
import { addMonths, buildExampleBudget, formatMoney, isValidDate, monthSummary, todayIso, uncategorizedName } from "@core";
import type { Category, EntryType, MonthSummary, RecurringTransaction, Transaction } from "@core";
import { useBudgetStore } from "./budget";
import { useCategoryStore } from "./category";
import { openExternal } from "../platform/host";

export const toastDuration = 4200;

/** A confirmation's running step: a line of text and, when known, its share done (0 to 1). */
export interface ConfirmProgress {
  text: string;
  share: number | null;
}

export type DialogRequest =
  | {
      type: "confirm";
      title: string;
      text: string;
      button: string;
      danger?: boolean;
      run: () => unknown | Promise<unknown>;
      /** While `run` works: how far it has come, read again on each change. */
      progress?: () => ConfirmProgress | null;
    }
  | { type: "entry"; entry?: Transaction; kind?: EntryType; category?: string }
  | { type: "rule"; rule?: RecurringTransaction; from?: Transaction }
  | { type: "category"; category?: Category; kind?: EntryType }
  | { type: "navigation" }
  | { type: "search" };

function monthOf(date: string): string {
  return date.slice(0, 7);
}

export const useWorkspaceStore = defineStore("workspace", () => {
  const budget = useBudgetStore();
  const categories = useCategoryStore();

  const month = ref(monthOf(todayIso()));
  const summary = computed<MonthSummary>(() => monthSummary(budget.data, month.value, budget.todayISO));
  const message = ref("");
  // Shallow: a request carries records and a function that must stay as given.
  const modal = shallowRef<DialogRequest | null>(null);
  const ready = ref(false);

  let toastTimer: ReturnType<typeof setTimeout> | undefined;

  function selectMonth(m: string): void {
    if (typeof m === "string" && /^\d{4}-\d{2}$/.test(m) && isValidDate(`${m}-01`)) month.value = m;
  }

  function moveMonth(n: number): void {
    selectMonth(addMonths(month.value, n));
  }

  function money(amount: number): string {
    return formatMoney(amount, "en-US", budget.settings.currency);
  }

  function name(categoryId: string): string {
    return categories.getCategoryById(categoryId)?.name ?? uncategorizedName;
  }

  function toast(text: string): void {
    if (toastTimer !== undefined) clearTimeout(toastTimer);
    message.value = text;
    toastTimer = setTimeout(() => {
      toastTimer = undefined;
      message.value = "";
    }, toastDuration);
  }

  function open(request: DialogRequest): void {
    modal.value = request;
  }

  function close(): void {
    modal.value = null;
  }

  function sync(): void {
    if (budget.demo) return;
    const before = monthOf(budget.todayISO);
    budget.sync();
    // Follow the calendar only when the current month was shown and no form
    // is open, so an open form keeps the month it was opened in.
    if (month.value === before && modal.value === null) month.value = monthOf(budget.todayISO);
  }

  function personal(): void {
    budget.loadFromLocalStorage(false);
    budget.todayISO = todayIso();
    month.value = monthOf(budget.todayISO);
    sync();
    close();
  }

  function sample(): void {
    const today = todayIso();
    budget.todayISO = today;
    month.value = monthOf(today);
    budget.useSample(buildExampleBudget(today));
    close();
  }

  async function init(): Promise<void> {
    personal();
    const location = typeof window === "undefined" ? undefined : window.location;
    if (location) {
      const open = new URLSearchParams(location.search).get("open");
      if (open === "example") sample();
      if (open) {
        try {
          window.history.replaceState(window.history.state, "", location.pathname + location.hash);
        } catch {
          // An address that cannot be rewritten keeps its query; nothing else depends on it.
        }
      }
    }
    ready.value = true;
  }

  async function external(address: string): Promise<void> {
    await openExternal(address, toast);
  }

  return {
    month,
    summary,
    message,
    modal,
    ready,
    selectMonth,
    moveMonth,
    money,
    name,
    toast,
    open,
    close,
    sync,
    personal,
    sample,
    init,
    external,
  };
});
