import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { flushPromises, mount } from "@vue/test-utils";
import { defineComponent, h, nextTick, reactive } from "vue";
import { createMemoryHistory, createRouter } from "vue-router";
import Settings from "../Settings.vue";
import DialogHost from "../../components/DialogHost.vue";
import { requestKey } from "../../frame/dialogs";
import { useBudgetStore } from "../../stores/budget";
import { useWorkspaceStore } from "../../stores/workspace";
import { useStoreTestContext } from "../../stores/testSetup";
import { currencyList, offeredCurrencies } from "./settings";
import { fakeShell, removeFakeShell, type ShellCall } from "../../platform/fakeShell";

const ctx = useStoreTestContext("2025-03-10");

type Answer = (call: ShellCall) => unknown;

// The shell's bridge as the page sees it: every call is recorded and answered
// by the command's entry (a value, or a thrown sentence).
function fakeBridge(answers: Record<string, Answer>): ShellCall[] {
  return fakeShell((call) => answers[call.cmd]?.(call) ?? null);
}

// The page loads the updater and process clients when it needs them; loaded
// here first, so each step of a test finishes within its own flush.
beforeAll(async () => {
  await import("../../platform/updater");
  await import("../../platform/process");
});

afterEach(() => {
  removeFakeShell();
  document.body.innerHTML = "";
});

const blank = { render: () => null };

async function mountSettings() {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: ["/", "/data"].map((path) => ({ path, component: blank })),
  });
  await router.push("/");
  const theme = reactive({ chrome: "native-glass", palette: "macos-system", mode: "system", dispose() {} });
  // The page with the frame's dialog host beside it.
  const Frame = defineComponent({
    setup() {
      const workspace = useWorkspaceStore();
      return () => h("div", [h(Settings), workspace.modal ? h(DialogHost, { key: requestKey(workspace.modal) }) : null]);
    },
  });
  const wrapper = mount(Frame, { global: { plugins: [ctx.pinia, router], provide: { theme } }, attachTo: document.body });
  return { wrapper, theme, workspace: useWorkspaceStore(), budget: useBudgetStore() };
}

const release = { rid: 4, version: "1.0.5", currentVersion: "1.0.4", date: null, body: "", rawJson: {} };
const checkButton = (wrapper: Awaited<ReturnType<typeof mountSettings>>["wrapper"]) =>
  wrapper.findAll("button").find((b) => b.text() === "Check for updates")!;
const status = (wrapper: Awaited<ReturnType<typeof mountSettings>>["wrapper"]) => wrapper.find('[role="status"]');
const dialogButton = (wrapper: Awaited<ReturnType<typeof mountSettings>>["wrapper"], text: string) =>
  wrapper.findAll("dialog button").find((b) => b.text() === text)!;

describe("Settings update check", () => {
  it("runs one check at a time and reports the latest version", async () => {
    let answer!: (value: unknown) => void;
    const calls = fakeBridge({ "plugin:updater|check": () => new Promise((resolve) => (answer = resolve)) });
    const { wrapper, workspace } = await mountSettings();
    expect(status(wrapper).exists()).toBe(false);
    await checkButton(wrapper).trigger("click");
    await flushPromises();
    expect(status(wrapper).text()).toBe("Checking for a signed update…");
    expect(checkButton(wrapper).attributes("disabled")).toBeDefined();
    await checkButton(wrapper).trigger("click");
    answer(null);
    await flushPromises();
    expect(calls.filter((c) => c.cmd === "plugin:updater|check")).toEqual([
      { cmd: "plugin:updater|check", args: { timeout: 20000 } },
    ]);
    expect(status(wrapper).text()).toBe("You have the latest version.");
    expect(checkButton(wrapper).attributes("disabled")).toBeUndefined();
    expect(workspace.modal).toBeNull();
  });

  it("replaces every check failure by its own message", async () => {
    fakeBridge({
      "plugin:updater|check": () => {
        throw new Error("Could not fetch a valid release JSON from the remote");
      },
    });
    const { wrapper } = await mountSettings();
    await checkButton(wrapper).trigger("click");
    await flushPromises();
    expect(status(wrapper).text()).toBe("Unable to check for updates. Try again when you’re online.");
    expect(checkButton(wrapper).attributes("disabled")).toBeUndefined();
  });

  it("installs a found update only on confirmation, shows an install failure in the dialog, then restarts", async () => {
    let installs = 0;
    const calls = fakeBridge({
      "plugin:updater|check": () => release,
      "plugin:updater|download_and_install": () => {
        if (++installs === 1) throw new Error("Failed to install package");
        return null;
      },
    });
    const { wrapper, workspace } = await mountSettings();
    await checkButton(wrapper).trigger("click");
    await flushPromises();
    expect(status(wrapper).text()).toBe("Version 1.0.5 is available.");
    expect(wrapper.find("dialog h2").text()).toBe("Install Quillmoor 1.0.5?");
    expect(wrapper.find("dialog p").text()).toBe("Save a backup before installing. The app will restart when the update is ready.");
    expect(calls.map((c) => c.cmd)).toEqual(["plugin:updater|check"]);

    await dialogButton(wrapper, "Install and restart").trigger("click");
    await flushPromises();
    expect(wrapper.find('dialog [role="alert"]').text()).toBe("Failed to install package");
    expect(workspace.modal).not.toBeNull();
    expect(calls.map((c) => c.cmd)).not.toContain("plugin:process|restart");

    await dialogButton(wrapper, "Install and restart").trigger("click");
    await flushPromises();
    expect(calls.map((c) => c.cmd)).toEqual([
      "plugin:updater|check",
      "plugin:updater|download_and_install",
      "plugin:updater|download_and_install",
      "plugin:process|restart",
    ]);
    expect(calls[1]!.args.rid).toBe(4);
  });

  it.each([
    ["the share when the size is known", 1000, [250], "Downloading the update… 25%", "0.25"],
    ["the amount received when it is not", null, [2_000_000, 1_200_000], "Downloading the update… 3.2 MB", undefined],
  ])("shows the download's progress in the confirmation: %s", async (_label, size, chunks, text, value) => {
    let done!: (value: unknown) => void;
    let events = "";
    const calls = fakeBridge({
      "plugin:updater|check": () => release,
      "plugin:updater|download_and_install": (call) => {
        events = `channel:${call.args.onEvent}`;
        return new Promise((resolve) => (done = resolve));
      },
    });
    const send = (payload: unknown) =>
      (window as unknown as { __quillmoorShell: { dispatch(event: string, json: string): void } }).__quillmoorShell.dispatch(
        events,
        JSON.stringify(payload),
      );
    const { wrapper } = await mountSettings();
    await checkButton(wrapper).trigger("click");
    await flushPromises();
    expect(wrapper.find("dialog progress").exists()).toBe(false);

    await dialogButton(wrapper, "Install and restart").trigger("click");
    await flushPromises();
    const shown = () => wrapper.find('dialog .confirm-progress [role="status"]');
    expect(shown().text()).toBe("Downloading the update…");
    send({ event: "Started", data: { contentLength: size } });
    for (const chunkLength of chunks) send({ event: "Progress", data: { chunkLength } });
    await nextTick();
    expect(shown().text()).toBe(text);
    expect(wrapper.find("dialog progress").attributes("value")).toBe(value);

    send({ event: "Finished" });
    await nextTick();
    expect(shown().text()).toBe("Installing the update…");
    done(null);
    await flushPromises();
    expect(calls.map((c) => c.cmd)).toContain("plugin:process|restart");
  });

  it("installs nothing when the dialog is cancelled", async () => {
    const calls = fakeBridge({ "plugin:updater|check": () => release });
    const { wrapper, workspace } = await mountSettings();
    await checkButton(wrapper).trigger("click");
    await flushPromises();
    await dialogButton(wrapper, "Cancel").trigger("click");
    await flushPromises();
    expect(workspace.modal).toBeNull();
    expect(status(wrapper).text()).toBe("Version 1.0.5 is available.");
    expect(calls.map((c) => c.cmd)).toEqual(["plugin:updater|check"]);
  });

  it("offers nothing from a check that ends after the page was left, and releases it", async () => {
    let answer!: (value: unknown) => void;
    const calls = fakeBridge({ "plugin:updater|check": () => new Promise((resolve) => (answer = resolve)) });
    const { wrapper, workspace } = await mountSettings();
    await checkButton(wrapper).trigger("click");
    await flushPromises();
    wrapper.unmount();
    answer(release);
    await flushPromises();
    expect(workspace.modal).toBeNull();
    expect(calls).toEqual([
      { cmd: "plugin:updater|check", args: { timeout: 20000 } },
      { cmd: "plugin:resources|close", args: { rid: 4 } },
    ]);
  });

  it("shows the install hints instead of the check outside the desktop program", async () => {
    const { wrapper } = await mountSettings();
    expect(wrapper.find("h2#version-heading").text()).toBe("Quillmoor 1.0.4");
    expect(wrapper.findAll("button").some((b) => b.text() === "Check for updates")).toBe(false);
    expect(wrapper.text()).toContain("Install from your browser’s menu or use Share → Add to Home Screen on iPhone and iPad.");
    expect(wrapper.find('a[href="/data"]').text()).toBe("Manage local files");
  });
});

describe("Settings currency and appearance", () => {
  it("changes the currency only through the confirmation", async () => {
    const { wrapper, budget, workspace } = await mountSettings();
    const select = wrapper.find<HTMLSelectElement>("#settings-currency");
    expect(select.findAll("option").map((o) => o.attributes("value"))).toEqual([...offeredCurrencies]);
    expect(select.find('option[value="EUR"]').text()).toBe("EUR · Euro");

    await select.setValue("USD");
    expect(workspace.modal).toBeNull();

    await select.setValue("EUR");
    expect(select.element.value).toBe("USD");
    expect(wrapper.find("dialog h2").text()).toBe("Use EUR for this budget?");
    await dialogButton(wrapper, "Cancel").trigger("click");
    expect(budget.settings.currency).toBe("USD");

    const before = budget.transactions;
    await select.setValue("EUR");
    await dialogButton(wrapper, "Use EUR").trigger("click");
    await flushPromises();
    expect(budget.settings.currency).toBe("EUR");
    expect(budget.transactions).toBe(before);
    expect(workspace.money(12.5)).toBe("€12.50");
    await nextTick();
    expect(select.element.value).toBe("EUR");
  });

  it("lists a budget's own currency last", async () => {
    expect(currencyList("EUR")).toEqual([...offeredCurrencies]);
    useBudgetStore().updateSettings({ currency: "JPY" });
    const { wrapper } = await mountSettings();
    const select = wrapper.find<HTMLSelectElement>("#settings-currency");
    expect(select.findAll("option").map((o) => o.attributes("value"))).toEqual([...offeredCurrencies, "JPY"]);
    expect(select.element.value).toBe("JPY");
  });

  it("sets the appearance object's three choices", async () => {
    const { wrapper, theme } = await mountSettings();
    const modes = wrapper.findAll('[aria-label="Appearance"] button');
    expect(modes.map((b) => b.text())).toEqual(["Follow device", "Light", "Dark"]);
    await modes[2]!.trigger("click");
    expect(theme.mode).toBe("obsidian");
    expect(modes[2]!.attributes("aria-pressed")).toBe("true");
    await wrapper.find("#settings-palette").setValue("nord");
    await wrapper.find("#settings-chrome").setValue("squared");
    expect([theme.palette, theme.chrome]).toEqual(["nord", "squared"]);
  });
});
