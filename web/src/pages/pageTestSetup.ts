// Shared set-up of the page tests: a page mounted at its route among blank
// neighbours, and a budget holding a given list of entries.
import { flushPromises, mount } from "@vue/test-utils";
import type { Component } from "vue";
import { createMemoryHistory, createRouter, type Router } from "vue-router";
import type { Pinia } from "pinia";
import type { Transaction } from "@core";
import { useBudgetStore } from "../stores/budget";

const blank = { template: "<div />" };

/** Mounts `page` with a router over `paths` (each a blank page), opened at `at`. */
export async function mountRoutedPage(page: Component, pinia: Pinia, paths: string[], at: string = paths[0]!) {
  const router: Router = createRouter({
    history: createMemoryHistory(),
    routes: paths.map((path) => ({ path, component: blank })),
  });
  await router.push(at);
  const wrapper = mount(page, { global: { plugins: [pinia, router] } });
  await flushPromises();
  return { wrapper, router };
}

/** Replaces the budget's entries: each an expense of 10 in category 7 on 5 March 2025 unless it says otherwise. */
export function seedTransactions(entries: Partial<Transaction>[]): void {
  const budget = useBudgetStore();
  budget.commit({
    ...budget.data,
    transactions: entries.map((e, i) => ({
      id: `t${i}`,
      amount: 10,
      type: "expense",
      category: "7",
      description: `e${i}`,
      date: "2025-03-05",
      isRecurring: false,
      ...e,
    })) as Transaction[],
  });
}
