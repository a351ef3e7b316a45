// The linked-ledger store: the state of the CSV file linked to the budget.
// Linking is not available yet: no file is ever linked, so the store reports
// "no link" and its operations keep that state.
import { defineStore } from "pinia";
import { ref, shallowRef } from "vue";
import type { BudgetDocument } from "@core";

/** What the page keeps of the linked CSV. */
export interface LinkState {
  name: string;
  base: string;
  local: string;
}

/** A version of the linked file waiting for the user's choice. */
export interface LinkPreview {
  document: BudgetDocument;
  state: LinkState;
  from: BudgetDocument;
}

export const useLinkedLedgerStore = defineStore("linked-ledger", () => {
  const file = shallowRef<LinkState | null>(null);
  const preview = shallowRef<LinkPreview | null>(null);
  const problem = ref("");
  const checked = ref(false);

  /** Starts keeping the linked CSV in step; returns the function that stops it. */
  function monitor(): () => void {
    return () => undefined;
  }

  /** Forgets the link. With nothing linked there is nothing to forget. */
  async function disconnect(): Promise<void> {
    file.value = null;
    preview.value = null;
    problem.value = "";
    checked.value = false;
  }

  return { file, preview, problem, checked, monitor, disconnect };
});
