import { afterEach, describe, expect, it, vi } from "vitest";
import { sha256Hex, splitLedgerCsv, writeLedgerCsv, type BudgetDocument } from "@core";
import { otherWindow, useStoreTestContext } from "./testSetup";
import { installFakeLedgerShell, type FakeLedgerShell } from "./fakeLedgerShell";
import { useBudgetStore } from "./budget";
import { useWorkspaceStore } from "./workspace";
import {
  conflictMessage,
  decideSync,
  fileChangedMessage,
  linkChangedMessage,
  newFileChangedMessage,
  readLinkState,
  selectAgainMessage,
  useLinkedLedgerStore,
  type LinkState,
} from "./linkedLedger";

const ctx = useStoreTestContext();
// Taken before the fake timers: fingerprints come from the platform's digest,
// which finishes outside the timer queue.
const realImmediate = globalThis.setImmediate;
const realTimeout = globalThis.setTimeout;
const turn = () => new Promise<void>((r) => realImmediate(r));
const pause = () => new Promise<void>((r) => realTimeout(r, 1));

const a = "a".repeat(64);
const b = "b".repeat(64);
const c = "c".repeat(64);
const linkKey = "quillmoor.link.v1";
const csvName = "Budget.csv";

let shell: FakeLedgerShell | undefined;
let stop: (() => void) | undefined;
afterEach(() => {
  stop?.();
  stop = undefined;
  shell?.remove();
  shell = undefined;
});

describe("decideSync", () => {
  const link: LinkState = { name: "x.csv", base: a, local: b };
  it.each([
    ["file equals budget", c, c, "same"],
    ["file equals budget equals link", a, a, "same"],
    ["neither side changed", a, b, "same"],
    ["only the budget changed", a, c, "write"],
    ["only the file changed", c, b, "read"],
    ["both changed", c, "d".repeat(64), "conflict"],
  ])("%s", (_name, file, budget, decision) => {
    expect(decideSync(link, file, budget)).toBe(decision);
  });
});

describe("readLinkState", () => {
  it.each([
    ["absent", null, null],
    ["not JSON", "{name", null],
    ["not an object", JSON.stringify("x.csv"), null],
    ["a name that is not a text", JSON.stringify({ name: 3, base: a, local: a }), null],
    ["upper-case digits", JSON.stringify({ name: "x.csv", base: a.toUpperCase(), local: a }), null],
    ["a short fingerprint", JSON.stringify({ name: "x.csv", base: a, local: "b".repeat(63) }), null],
    ["a fingerprint that is not a text", JSON.stringify({ name: "x.csv", base: a, local: 1 }), null],
    ["a good link", JSON.stringify({ local: b, name: "x.csv", base: a }), { name: "x.csv", base: a, local: b }],
  ])("%s", (_name, stored, expected) => {
    if (stored !== null) ctx.storage.setItem(linkKey, stored);
    expect(readLinkState()).toEqual(expected);
  });
});

// The page set up as the frame does: workspace started, monitor running.
async function start(options: { linked?: boolean } = {}) {
  shell = installFakeLedgerShell();
  const budget = useBudgetStore();
  const workspace = useWorkspaceStore();
  if (options.linked) {
    // A file and a link in step with the stored (empty) budget.
    budget.loadFromLocalStorage(false);
    const text = writeLedgerCsv(budget.data);
    const hash = await sha256Hex(text);
    shell.file = { name: csvName, text };
    shell.record = true;
    ctx.storage.setItem(linkKey, JSON.stringify({ name: csvName, base: hash, local: hash }));
  }
  const linked = useLinkedLedgerStore();
  await workspace.init();
  stop = linked.monitor();
  return { budget, workspace, linked, shell };
}

/** Lets the running action finish: real turns for the digest, fake time for the delays. */
async function settle(ms = 0): Promise<void> {
  if (ms) await vi.advanceTimersByTimeAsync(ms);
  const linked = useLinkedLedgerStore();
  for (let i = 0; i < 10; i++) await turn();
  for (let i = 0; i < 3000 && linked.busy; i++) await pause();
  for (let i = 0; i < 10; i++) await turn();
}

/** Advances past the delayed check and lets it finish. */
const afterCheck = () => settle(460);

function expenseCategory(budget: ReturnType<typeof useBudgetStore>): string {
  return budget.data.categories.find((cat) => cat.type === "expense")!.id;
}

function addExpense(budget: ReturnType<typeof useBudgetStore>, description: string, amount = 12.5) {
  return budget.addTransaction({ amount, type: "expense", category: expenseCategory(budget), description, date: "2025-03-10" });
}

/** The file's text as another program would change it: one more transaction. */
function withTransaction(document: BudgetDocument, id: string, description: string): string {
  const category = document.categories.find((cat) => cat.type === "expense")!.id;
  return writeLedgerCsv({
    ...document,
    transactions: [
      ...document.transactions,
      { id, amount: 3, type: "expense", category, description, date: "2025-03-11", isRecurring: false },
    ],
  });
}

function storedLink(): LinkState {
  return JSON.parse(ctx.storage.getItem(linkKey)!) as LinkState;
}

describe("checks of a linked file", () => {
  it("after a restart checks 450 ms after start and finds the two in step without writing", async () => {
    const { linked, shell } = await start({ linked: true });
    expect(linked.file?.name).toBe(csvName);
    expect(linked.checked).toBe(false);
    await settle(440);
    expect(shell.calls).toEqual([]);
    await settle(20);
    expect(shell.calls).toEqual(["ledger_read"]);
    expect(linked.checked).toBe(true);
    expect(linked.problem).toBe("");
  });

  it("ticks every 15 s while visible, while hidden only when not checked; stopping ends it", async () => {
    const { linked, shell } = await start({ linked: true });
    await afterCheck();
    let visibility: DocumentVisibilityState = "visible";
    const restore = Object.getOwnPropertyDescriptor(document, "visibilityState");
    Object.defineProperty(document, "visibilityState", { get: () => visibility, configurable: true });
    try {
      shell.calls.length = 0;
      await settle(15_000);
      expect(shell.calls).toEqual(["ledger_read"]);
      visibility = "hidden";
      document.dispatchEvent(new Event("visibilitychange"));
      await settle(15_000);
      expect(shell.calls).toHaveLength(1);
      linked.checked = false;
      await settle(15_000);
      expect(shell.calls).toHaveLength(2);
      stop!();
      stop = undefined;
      visibility = "visible";
      document.dispatchEvent(new Event("visibilitychange"));
      window.dispatchEvent(new Event("focus"));
      await settle(30_000);
      expect(shell.calls).toHaveLength(2);
    } finally {
      if (restore) Object.defineProperty(document, "visibilityState", restore);
      else delete (document as { visibilityState?: unknown }).visibilityState;
    }
  });

  it("writes changes made within 450 ms once, with the file's fingerprint as expected", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    shell.calls.length = 0;
    const before = await sha256Hex(shell.file!.text);
    const handlers = (window as unknown as { webkit: { messageHandlers: Record<string, { postMessage(m: unknown): Promise<unknown> }> } }).webkit.messageHandlers;
    const post = vi.spyOn(handlers.quillmoor!, "postMessage");
    addExpense(budget, "Coffee");
    await settle(300);
    addExpense(budget, "Bread");
    expect(linked.checked).toBe(false);
    await settle(300);
    expect(shell.calls).toEqual([]);
    await settle(200);
    expect(shell.calls).toEqual(["ledger_read", "ledger_write"]);
    const write = post.mock.calls.find(([m]: [unknown]) => (m as { cmd: string }).cmd === "ledger_write")![0] as {
      args: { expected: string; text: string };
    };
    expect(write.args.expected).toBe(before);
    expect(shell.file!.text).toBe(writeLedgerCsv(budget.data));
    const hash = await sha256Hex(shell.file!.text);
    expect(storedLink()).toEqual({ name: csvName, base: hash, local: hash });
    expect(linked.checked).toBe(true);
  });

  it("takes a file changed elsewhere on focus, unless a dialog is open", async () => {
    const { budget, workspace, linked, shell } = await start({ linked: true });
    await afterCheck();
    shell.file = { name: csvName, text: withTransaction(budget.data, "outside-1", "From the spreadsheet") };
    workspace.open({ type: "search" });
    window.dispatchEvent(new Event("focus"));
    await settle();
    await linked.check(true);
    await settle();
    expect(budget.data.transactions).toHaveLength(0);
    expect(shell.calls).toEqual(["ledger_read", "ledger_read"]);
    workspace.close();
    window.dispatchEvent(new Event("focus"));
    await settle();
    expect(budget.data.transactions.map((t) => t.description)).toEqual(["From the spreadsheet"]);
    expect(workspace.message).toBe(`Updated from ${csvName}`);
    expect(shell.written).toEqual([]);
    expect(storedLink().base).toBe(await sha256Hex(shell.file.text));
    await afterCheck();
    expect(linked.checked).toBe(true);
  });

  it("accepts the same budget in another form without a commit", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    addExpense(budget, "Rent, March", 900);
    await afterCheck();
    const ours = shell.file!.text;
    const rows = splitLedgerCsv(ours);
    const quote = (cell: string) => (/[",\r\n]/.test(cell) ? `"${cell.replace(/"/g, '""')}"` : cell);
    // Columns "id" and "date" swapped, LF line ends.
    const swapped = rows.map((row) => [row[0], row[2], row[1], ...row.slice(3)].map(quote).join(",")).join("\n") + "\n";
    shell.file = { name: csvName, text: swapped };
    const document = budget.data;
    await linked.check(true);
    await settle();
    expect(budget.data).toBe(document);
    expect(shell.written).toHaveLength(1);
    expect(storedLink()).toEqual({ name: csvName, base: await sha256Hex(swapped), local: await sha256Hex(ours) });
    expect(linked.checked).toBe(true);
  });

  it("when both changed writes nothing either way and offers the file's version", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    const outside = withTransaction(budget.data, "outside-1", "Theirs");
    shell.file = { name: csvName, text: outside };
    addExpense(budget, "Ours");
    const ours = budget.data;
    await afterCheck();
    expect(shell.file.text).toBe(outside);
    expect(shell.written).toEqual([]);
    expect(budget.data).toBe(ours);
    expect(linked.problem).toBe(conflictMessage);
    expect(linked.checked).toBe(false);
    expect(linked.preview?.data.transactions.map((t) => t.description)).toEqual(["Theirs"]);
    expect(linked.preview?.source).toBe(ours);

    await linked.disconnect();
    expect(linked.file).toBeNull();
    expect(linked.preview).toBeNull();
    expect(linked.problem).toBe("");
    expect(shell.file.text).toBe(outside);
    expect(budget.data).toBe(ours);
    expect(shell.record).toBe(false);
    expect(ctx.storage.getItem(linkKey)).toBeNull();
  });

  it("leaves the budget untouched while the file is unreadable", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    shell.file = { name: csvName, text: shell.file!.text.replace(/end,quillmoor\.v1,[^\r\n]*\r\n$/, "") };
    const document = budget.data;
    await linked.check(true);
    await settle();
    expect(linked.problem).toBe("Incomplete or unsupported budget file. The original is untouched.");
    expect(budget.data).toBe(document);
    expect(shell.written).toEqual([]);
  });

  it.each([
    [
      "a lock held by another editor: the next check writes",
      "Cannot lock this folder. Check write access or wait for the other editor.",
      false,
      "",
    ],
    ["a file changed meanwhile: the next check shows the conflict", "The CSV changed. Check it again before saving.", true, conflictMessage],
  ])("a refused write leaves the problem on screen; %s", async (_name, refusal, outside, after) => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    shell.refuse.set("ledger_write", refusal);
    addExpense(budget, "Ours");
    await afterCheck();
    expect(linked.problem).toBe(refusal);
    expect(linked.checked).toBe(false);
    if (outside) shell.file = { name: csvName, text: withTransaction(budget.data, "outside-1", "Theirs") };
    await linked.check(true);
    await settle();
    expect(linked.problem).toBe(after);
    expect(shell.file!.text === writeLedgerCsv(budget.data)).toBe(!outside);
  });

  it("after a write that replaced the file and then failed, the next check finds its own text", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    shell.failAfterWrite = "Could not access the linked CSV. Check the folder and its permissions.";
    addExpense(budget, "First");
    await afterCheck();
    expect(linked.problem).toBe("Could not access the linked CSV. Check the folder and its permissions.");
    expect(shell.file!.text).toBe(writeLedgerCsv(budget.data));
    // The budget moves on before the next check: that is a write, not a conflict.
    addExpense(budget, "Second");
    await afterCheck();
    expect(linked.problem).toBe("");
    expect(linked.preview).toBeNull();
    expect(shell.file!.text).toBe(writeLedgerCsv(budget.data));
    expect(linked.checked).toBe(true);
  });

  it("a disconnect while a check waits for the file ends that check silently", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    addExpense(budget, "Ours");
    const release = shell.hold("ledger_read");
    // The check is held at its read: wait for the delay only, not for it to end.
    await vi.advanceTimersByTimeAsync(460);
    expect(linked.busy).toBe(true);
    expect(shell.calls.at(-1)).toBe("ledger_read");
    await linked.disconnect();
    release();
    await settle();
    expect(linked.problem).toBe("");
    expect(linked.file).toBeNull();
    expect(linked.busy).toBe(false);
    expect(shell.written).toEqual([]);
    expect(shell.record).toBe(false);
  });

  it("a check asked for while another runs follows 450 ms after it", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    const release = shell.hold("ledger_read");
    const first = linked.check(true);
    await turn();
    addExpense(budget, "Meanwhile");
    await linked.check(true);
    release();
    await first;
    await settle();
    expect(shell.written).toEqual([]);
    await afterCheck();
    expect(shell.file!.text).toBe(writeLedgerCsv(budget.data));
  });
});

describe("pick and accept", () => {
  it("creates a linked CSV with the budget's text; a cancelled dialog says nothing", async () => {
    const { budget, workspace, linked, shell } = await start();
    await linked.pick(true);
    await settle();
    expect(linked.busy).toBe(false);
    expect(linked.problem).toBe("");
    expect(linked.file).toBeNull();

    addExpense(budget, "Ours");
    shell.answer = () => ({ name: "Quillmoor.csv", text: "" });
    await linked.pick(true);
    expect(shell.file!.text).toBe(writeLedgerCsv(budget.data));
    const hash = await sha256Hex(shell.file!.text);
    expect(linked.file).toEqual({ name: "Quillmoor.csv", base: hash, local: hash });
    expect(linked.checked).toBe(true);
    expect(workspace.message).toBe("Linked Quillmoor.csv");
  });

  it.each([
    [
      "a transactions-only CSV",
      false,
      "Date,Description,Amount\r\n2025-03-01,Coffee,3\r\n",
      "Select a full Quillmoor CSV. Use Import for individual transaction exports.",
    ],
    ["a new CSV that came back changed", true, "changed", newFileChangedMessage],
  ])("refusing %s leaves no link, natively either", async (_name, create, text, message) => {
    const { linked, shell } = await start();
    shell.answer = () => ({ name: "Other.csv", text: create ? writeLedgerCsv(useBudgetStore().data).replace("USD", "EUR") : text });
    await linked.pick(create);
    await settle();
    expect(linked.problem).toBe(message);
    expect(linked.file).toBeNull();
    expect(linked.preview).toBeNull();
    expect(ctx.storage.getItem(linkKey)).toBeNull();
    expect(shell.record).toBe(false);
  });

  async function offer() {
    const page = await start();
    addExpense(page.budget, "Ours");
    const theirs = withTransaction(
      { ...page.budget.data, transactions: [], settings: { ...page.budget.data.settings, currency: "EUR" } },
      "t1",
      "Theirs",
    );
    page.shell.answer = () => ({ name: "Shared.csv", text: theirs });
    await page.linked.pick(false);
    return { ...page, theirs };
  }

  it("opens an existing CSV as an offer and takes it over only once confirmed", async () => {
    const { budget, workspace, linked, shell, theirs } = await offer();
    const ours = budget.data;
    expect(linked.file).toBeNull();
    expect(linked.preview?.data.settings.currency).toBe("EUR");
    expect(linked.preview?.source).toBe(ours);
    expect(budget.data).toBe(ours);
    linked.accept();
    const request = workspace.modal;
    expect(request).toMatchObject({ type: "confirm", title: "Use the selected CSV?", button: "Use this file", danger: true });
    if (request?.type !== "confirm") throw new Error("no confirmation");
    await request.run();
    expect(budget.data.transactions.map((t) => t.description)).toEqual(["Theirs"]);
    expect(budget.data.settings.currency).toBe("EUR");
    expect(linked.file?.base).toBe(await sha256Hex(theirs));
    expect(linked.preview).toBeNull();
    expect(workspace.message).toBe("Opened Shared.csv");
    expect(shell.record).toBe(true);
    workspace.close();
    await afterCheck();
    expect(linked.checked).toBe(true);
    expect(shell.written).toEqual([]);
  });

  it("confirming fails when the file changed, or the budget changed before the offer was dropped", async () => {
    const { budget, workspace, linked, shell } = await offer();
    linked.accept();
    const request = workspace.modal;
    if (request?.type !== "confirm") throw new Error("no confirmation");
    const original = shell.file!.text;
    shell.file = { name: "Shared.csv", text: original.replace("Theirs", "Changed") };
    await expect(request.run()).rejects.toThrow(fileChangedMessage);
    shell.file = { name: "Shared.csv", text: original };
    const ours = budget.data;
    addExpense(budget, "Meanwhile");
    // Before the watch has dropped the offer, the budget's identity refuses it.
    await expect(request.run()).rejects.toThrow(linkChangedMessage);
    expect(budget.data).not.toBe(ours);
    expect(linked.file).toBeNull();
  });

  it("an offer dropped by a budget change forgets the native record; confirming asks to select again", async () => {
    const { budget, workspace, linked, shell } = await offer();
    linked.accept();
    const request = workspace.modal;
    if (request?.type !== "confirm") throw new Error("no confirmation");
    expect(shell.record).toBe(true);
    addExpense(budget, "Meanwhile");
    await settle();
    expect(linked.preview).toBeNull();
    expect(shell.record).toBe(false);
    await expect(request.run()).rejects.toThrow(selectAgainMessage);
    expect(linked.file).toBeNull();
  });

  it("an offer dropped when linking stops being allowed forgets the native record", async () => {
    const { workspace, linked, shell } = await offer();
    workspace.sample();
    await settle();
    expect(linked.allowed).toBe(false);
    expect(linked.preview).toBeNull();
    expect(shell.record).toBe(false);
  });
});

describe("two windows over one storage", () => {
  it("an offer dropped in one window keeps the link that the other window made meanwhile", async () => {
    const { linked, shell } = await start();
    const other = otherWindow();
    const second = other.run(() => {
      const page = { budget: useBudgetStore(), linked: useLinkedLedgerStore() };
      void useWorkspaceStore().init();
      return page;
    });
    const stopSecond = other.run(() => second.linked.monitor());
    shell.answer = () => ({ name: "Shared.csv", text: writeLedgerCsv(second.budget.data) });
    await second.linked.pick(false);
    expect(second.linked.preview).not.toBeNull();
    shell.answer = () => ({ name: "Mine.csv", text: "" });
    await linked.pick(true);
    expect(linked.file?.name).toBe("Mine.csv");
    addExpense(second.budget, "There");
    await settle();
    stopSecond();
    expect(second.linked.preview).toBeNull();
    expect(shell.record).toBe(true);
  });


  it("once one window moves the stored link, the other's next check or pick asks for a reload", async () => {
    const { budget, linked, shell } = await start({ linked: true });
    await afterCheck();
    const other = otherWindow();
    const second = other.run(() => {
      const store = useLinkedLedgerStore();
      void useWorkspaceStore().init();
      return store;
    });
    addExpense(budget, "Here");
    await afterCheck();
    expect(shell.written).toHaveLength(1);
    await other.run(() => second.check(true));
    expect(second.problem).toBe(linkChangedMessage);

    await linked.disconnect();
    const third = otherWindow().run(() => {
      const store = useLinkedLedgerStore();
      void useWorkspaceStore().init();
      return store;
    });
    shell.answer = () => ({ name: "New.csv", text: "" });
    await linked.pick(true);
    expect(linked.file?.name).toBe("New.csv");
    await third.pick(true);
    expect(third.problem).toBe(linkChangedMessage);
    expect(third.file).toBeNull();
  });
});
