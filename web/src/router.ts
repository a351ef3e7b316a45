// The route table. Routes live in the location's fragment ("#/transactions"),
// so the document's own path and query stay as the host gave them.

import { createRouter, createWebHashHistory, type RouteRecordRaw, type Router } from "vue-router";
import Dashboard from "./pages/Dashboard.vue";

export const appName = "Quillmoor";

export const routes: RouteRecordRaw[] = [
  { path: "/", name: "Overview", component: Dashboard },
  { path: "/transactions", name: "Transactions", component: () => import("./pages/TransactionsSimple.vue") },
  { path: "/receipts", name: "Receipts", component: () => import("./pages/Receipts.vue") },
  { path: "/budgets", name: "Budgets", component: () => import("./pages/Budgets.vue") },
  { path: "/recurring", name: "Recurring", component: () => import("./pages/RecurringTransactions.vue") },
  { path: "/graph", alias: "/insights", name: "Spending graph", component: () => import("./pages/Insights.vue") },
  { path: "/connect", name: "Personal AI", component: () => import("./pages/Connect.vue") },
  { path: "/data", name: "Import & export", component: () => import("./pages/Data.vue") },
  { path: "/settings", name: "Settings", component: () => import("./pages/Settings.vue") },
  { path: "/help", name: "Help", component: () => import("./pages/HelpSupport.vue") },
  { path: "/:other(.*)*", redirect: "/" },
];

/** The paths on which the frame shows the month control. */
export const monthPaths: ReadonlySet<string> = new Set(["/", "/transactions", "/graph", "/insights", "/budgets", "/connect"]);

export function pageTitle(name: unknown): string {
  return `${String(name)} · ${appName}`;
}

export function createAppRouter(): Router {
  const router = createRouter({
    history: createWebHashHistory(),
    routes,
    scrollBehavior: () => ({ top: 0, left: 0 }),
  });
  router.afterEach((to) => {
    if (to.name != null) document.title = pageTitle(to.name);
  });
  return router;
}
