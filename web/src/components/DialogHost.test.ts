import { beforeEach, describe, expect, it } from "vitest";
import { defineComponent, h, nextTick } from "vue";
import { mount, flushPromises } from "@vue/test-utils";
import { createPinia, setActivePinia } from "pinia";
import { createMemoryHistory, createRouter } from "vue-router";
import DialogHost from "./DialogHost.vue";
import { useWorkspaceStore } from "../stores/workspace";
import { requestKey } from "../frame/dialogs";

// The frame's way of showing the host: one host per request.
const Frame = defineComponent({
  setup() {
    const workspace = useWorkspaceStore();
    return () => (workspace.modal ? h(DialogHost, { key: requestKey(workspace.modal) }) : null);
  },
});

function deferred() {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function setup() {
  const pinia = createPinia();
  setActivePinia(pinia);
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: "/", component: { render: () => null } }] });
  const wrapper = mount(Frame, { global: { plugins: [pinia, router] }, attachTo: document.body });
  return { wrapper, workspace: useWorkspaceStore() };
}

const escape = (wrapper: ReturnType<typeof setup>["wrapper"]) =>
  wrapper.find("dialog").trigger("keydown", { key: "Escape" });

describe("dialog host confirmations", () => {
  beforeEach(() => {
    document.body.innerHTML = "";
  });

  it("cannot be dismissed while its operation runs, and closes on success", async () => {
    const { wrapper, workspace } = setup();
    const run = deferred();
    workspace.open({ type: "confirm", title: "Delete entry?", text: "It goes for good.", button: "Delete", danger: true, run: () => run.promise });
    await nextTick();
    const confirm = wrapper.findAll(".button-row button")[1];
    expect(confirm.classes()).toContain("danger");
    await confirm.trigger("click");
    expect(confirm.text()).toBe("Working…");
    expect(wrapper.find('[aria-label="Close"]').attributes("disabled")).toBeDefined();
    await escape(wrapper);
    await wrapper.find("dialog").trigger("click");
    expect(workspace.modal).not.toBeNull();
    run.resolve();
    await flushPromises();
    expect(workspace.modal).toBeNull();
    expect(wrapper.find("dialog").exists()).toBe(false);
  });

  it("shows a failure inside the dialog, keeps it open, and runs again", async () => {
    const { wrapper, workspace } = setup();
    let calls = 0;
    workspace.open({
      type: "confirm",
      title: "Use the selected CSV?",
      text: "",
      button: "Use CSV",
      run: async () => {
        calls++;
        if (calls === 1) throw "Select the file again.";
      },
    });
    await nextTick();
    await wrapper.findAll(".button-row button")[1].trigger("click");
    await flushPromises();
    expect(wrapper.find('[role="alert"]').text()).toBe("Select the file again.");
    expect(workspace.modal).not.toBeNull();
    await wrapper.findAll(".button-row button")[1].trigger("click");
    await flushPromises();
    expect(calls).toBe(2);
    expect(workspace.modal).toBeNull();
  });

  it("leaves a dialog that the operation opened in place", async () => {
    const { wrapper, workspace } = setup();
    workspace.open({ type: "confirm", title: "First", text: "", button: "Go", run: () => workspace.open({ type: "search" }) });
    await nextTick();
    await wrapper.findAll(".button-row button")[1].trigger("click");
    await flushPromises();
    expect(workspace.modal?.type).toBe("search");
    expect(wrapper.find("#dialog-title").text()).toBe("Find a transaction");
  });

  it("gives a confirmation that replaces another a fresh host", async () => {
    const { wrapper, workspace } = setup();
    workspace.open({ type: "confirm", title: "First", text: "one", button: "Go", run: () => Promise.reject(new Error("First failed.")) });
    await nextTick();
    await wrapper.findAll(".button-row button")[1].trigger("click");
    await flushPromises();
    expect(wrapper.find('[role="alert"]').text()).toBe("First failed.");
    workspace.open({ type: "confirm", title: "Second", text: "two", button: "Keep", run: () => {} });
    await nextTick();
    expect(wrapper.find("#dialog-title").text()).toBe("Second");
    expect(wrapper.find(".confirm-text").text()).toBe("two");
    expect(wrapper.find('[role="alert"]').exists()).toBe(false);
  });

  it("closes on Escape and on the Cancel button when idle", async () => {
    const { wrapper, workspace } = setup();
    workspace.open({ type: "confirm", title: "T", text: "", button: "OK", run: () => {} });
    await nextTick();
    await escape(wrapper);
    expect(workspace.modal).toBeNull();
    workspace.open({ type: "confirm", title: "T", text: "", button: "OK", run: () => {} });
    await nextTick();
    await wrapper.findAll(".button-row button")[0].trigger("click");
    expect(workspace.modal).toBeNull();
  });
});
