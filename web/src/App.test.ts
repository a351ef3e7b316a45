import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mount, flushPromises, type VueWrapper } from "@vue/test-utils";
import { createPinia, setActivePinia } from "pinia";
import { createMemoryHistory, createRouter } from "vue-router";
import App from "./App.vue";
import { routes } from "./router";
import { useWorkspaceStore } from "./stores/workspace";
import { useBudgetStore } from "./stores/budget";
import { useLinkedLedgerStore } from "./stores/linkedLedger";

let visibility: DocumentVisibilityState = "visible";
let wrapper: VueWrapper | undefined;

beforeEach(() => {
  localStorage.clear();
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { get: () => visibility, configurable: true });
});

afterEach(() => {
  wrapper?.unmount();
  wrapper = undefined;
});

async function start(path = "/") {
  const pinia = createPinia();
  setActivePinia(pinia);
  const router = createRouter({ history: createMemoryHistory(), routes });
  await router.push(path);
  wrapper = mount(App, { global: { plugins: [pinia, router] }, attachTo: document.body });
  await flushPromises();
  return { router, workspace: useWorkspaceStore(), budget: useBudgetStore(), linked: useLinkedLedgerStore() };
}

function storageEvent(key: string | null) {
  window.dispatchEvent(new StorageEvent("storage", { key }));
}

describe("frame resynchronisation", () => {
  it("syncs at once when the whole storage was cleared, even while hidden", async () => {
    const { workspace } = await start();
    const sync = vi.spyOn(workspace, "sync");
    visibility = "hidden";
    storageEvent(null);
    expect(sync).toHaveBeenCalledTimes(1);
  });

  it("waits for visibility before following another window's budget change", async () => {
    const { workspace } = await start();
    const sync = vi.spyOn(workspace, "sync");
    visibility = "hidden";
    storageEvent("quillmoor.ledger.v1");
    storageEvent("quillmoor.mode");
    expect(sync).not.toHaveBeenCalled();
    visibility = "visible";
    document.dispatchEvent(new Event("visibilitychange"));
    expect(sync).toHaveBeenCalledTimes(1);
    storageEvent("quillmoor.ledger.v1");
    window.dispatchEvent(new Event("online"));
    expect(sync).toHaveBeenCalledTimes(3);
  });

  it("resyncs once a minute while visible, never while hidden", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      const { workspace } = await start();
      const sync = vi.spyOn(workspace, "sync");
      vi.advanceTimersByTime(59_999);
      expect(sync).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(sync).toHaveBeenCalledTimes(1);
      visibility = "hidden";
      vi.advanceTimersByTime(120_000);
      expect(sync).toHaveBeenCalledTimes(1);
      wrapper!.unmount();
      wrapper = undefined;
      visibility = "visible";
      vi.advanceTimersByTime(120_000);
      storageEvent(null);
      expect(sync).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows the offline notice after offline-unavailable", async () => {
    await start();
    window.dispatchEvent(new Event("offline-unavailable"));
    await flushPromises();
    expect(wrapper!.text()).toContain("Offline mode is unavailable. Keep this window open until you have a connection.");
  });
});

describe("frame notices", () => {
  it("shows the paused CSV notice on every page but the data page, and not in the example", async () => {
    const { router, linked, workspace } = await start();
    linked.file = { name: "budget.csv", base: "a", local: "b" };
    linked.problem = "Both copies changed.";
    await flushPromises();
    const paused = () => wrapper!.text().includes("CSV sync paused. Your changes are on this device.");
    expect(paused()).toBe(true);
    expect(wrapper!.find(".storage-indicator").text()).toBe("Check CSV");
    await router.push("/data");
    await flushPromises();
    expect(paused()).toBe(false);
    await router.push("/help");
    await flushPromises();
    expect(paused()).toBe(true);
    workspace.sample();
    await flushPromises();
    expect(paused()).toBe(false);
  });

  it("shows the toast with its dismiss button", async () => {
    const { workspace } = await start();
    workspace.toast("Saved.");
    await flushPromises();
    const toast = wrapper!.find(".toast");
    expect(toast.attributes("role")).toBe("status");
    expect(toast.text()).toBe("Saved.");
    await toast.find('[aria-label="Dismiss message"]').trigger("click");
    expect(wrapper!.find(".toast").exists()).toBe(false);
  });
});
