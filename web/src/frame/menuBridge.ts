// The page's receiver of the native menu bar: each "menu-event" id becomes a
// navigation or the "Add transaction" dialog. Only the desktop shell has a
// menu; in a browser nothing is subscribed.

import { onMounted, onUnmounted } from "vue";
import { useRouter } from "vue-router";
import { isDesktopShell } from "../platform/host";
import { listen } from "../platform/bridge";
import { useWorkspaceStore } from "../stores/workspace";

export const menuRoutes: Readonly<Record<string, string>> = {
  "menu-navigate-dashboard": "/",
  "menu-navigate-transactions": "/transactions",
  "menu-navigate-recurring": "/recurring",
  "menu-navigate-insights": "/graph",
  "menu-preferences": "/settings",
  "menu-manage-categories": "/budgets",
  "menu-export": "/data",
  "menu-import": "/data",
  "menu-about": "/help",
};

export type MenuAction =
  | { route: string }
  | { request: { type: "entry"; kind?: "income" } }
  | null;

/** What a menu id does; null for ids the page does not handle. */
export function menuAction(id: unknown): MenuAction {
  if (typeof id !== "string") return null;
  if (Object.prototype.hasOwnProperty.call(menuRoutes, id)) return { route: menuRoutes[id] };
  if (id === "menu-add-income") return { request: { type: "entry", kind: "income" } };
  if (id === "menu-new-transaction" || id === "menu-add-expense") return { request: { type: "entry" } };
  return null;
}

export interface MenuTargets {
  modalOpen(): boolean;
  push(route: string): unknown;
  open(request: { type: "entry"; kind?: "income" }): void;
}

/** Handles one menu id; ignored while any dialog of the page is open. */
export function handleMenuEvent(id: unknown, targets: MenuTargets): void {
  if (targets.modalOpen()) return;
  const action = menuAction(id);
  if (!action) return;
  if ("route" in action) void targets.push(action.route);
  else targets.open(action.request);
}

/**
 * Subscribes to "menu-event" for the lifetime of the calling component (the
 * frame). Must be called during its setup.
 */
export function listenMenuEvents(): void {
  if (!isDesktopShell()) return;
  const router = useRouter();
  const workspace = useWorkspaceStore();
  let unlisten: (() => void) | undefined;
  let unmounted = false;
  const targets: MenuTargets = {
    modalOpen: () => workspace.modal != null,
    push: (route) => router.push(route),
    open: (request) => workspace.open(request),
  };
  onMounted(() => {
    const stop = listen<unknown>("menu-event", (payload) => handleMenuEvent(payload, targets));
    if (unmounted) stop();
    else unlisten = stop;
  });
  onUnmounted(() => {
    unmounted = true;
    unlisten?.();
  });
}
