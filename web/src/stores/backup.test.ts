import { beforeEach, describe, expect, it, vi } from "vitest";
import { effectScope } from "vue";
import { backupText, emptyBudget } from "@core";
import { useBudgetStore } from "./budget";
import { backupStoppedMessage, startBackupMirror, stopBackupMirror } from "./backup";
import { useStoreTestContext } from "./testSetup";

// A file system double: files by path, a log of operations, and each
// operation resolving on a later turn so that steps really interleave.
const shell = vi.hoisted(() => ({
  desktop: true,
  chosen: "/home/me/quillmoor-backup.json" as string | null,
  files: new Map<string, string>(),
  log: [] as string[],
  failWrite: false,
  // Runs inside the next write, before it lands: a change made meanwhile.
  duringWrite: undefined as (() => void) | undefined,
  saveDialog: undefined as unknown as (options: unknown) => Promise<string | null>,
}));
vi.mock("../platform/bridge", () => ({ hasBridge: () => shell.desktop }));
vi.mock("../platform/dialog", () => ({ saveDialog: (options: unknown) => shell.saveDialog(options) }));
vi.mock("../platform/fs", () => ({
  async readTextFile(path: string) {
    await Promise.resolve();
    shell.log.push(`read ${path}`);
    const text = shell.files.get(path);
    if (text === undefined) throw "No such file.";
    return text;
  },
  async writeTextFile(path: string, text: string) {
    await Promise.resolve();
    if (shell.failWrite) throw "Permission denied.";
    const meanwhile = shell.duringWrite;
    shell.duringWrite = undefined;
    meanwhile?.();
    shell.log.push(`write ${path}`);
    shell.files.set(path, text);
  },
}));

const ctx = useStoreTestContext();
const path = "/home/me/quillmoor-backup.json";

beforeEach(() => {
  shell.desktop = true;
  shell.chosen = path;
  shell.files.clear();
  shell.log.length = 0;
  shell.failWrite = false;
  shell.duringWrite = undefined;
  shell.saveDialog = vi.fn(async () => shell.chosen);
});

async function started() {
  const budget = useBudgetStore();
  budget.loadFromLocalStorage();
  const mirror = startBackupMirror();
  mirror.mirror();
  await mirror.choose();
  shell.log.length = 0;
  return { budget, mirror };
}

const lunch = { amount: 12.5, type: "expense", category: "7", description: "Lunch", date: "2025-03-10" } as const;

describe("automatic backup file", () => {
  it("writes the first copy with the dialog's name and filter", async () => {
    const { budget, mirror } = await started();
    expect(shell.saveDialog).toHaveBeenCalledWith({
      defaultPath: "quillmoor-backup.json",
      filters: [{ name: "Budget backup", extensions: ["json"] }],
    });
    expect(mirror.file).toBe(path);
    expect(shell.files.get(path)).toBe(backupText(budget.data));
    expect(shell.files.get(path)).toContain('\n  "version": 1,');
  });

  it("writes two quick changes in order, each after re-reading the previous", async () => {
    const { budget, mirror } = await started();
    budget.addTransaction(lunch);
    const first = backupText(budget.data);
    budget.addTransaction({ ...lunch, description: "Dinner" });
    const second = backupText(budget.data);
    await mirror.settled();
    expect(shell.log).toEqual([`read ${path}`, `write ${path}`, `read ${path}`, `write ${path}`]);
    expect(shell.files.get(path)).toBe(second);
    expect(first).not.toBe(second);
    expect(mirror.failure).toBe("");
  });

  it("skips a change whose text equals the last one written", async () => {
    const { budget, mirror } = await started();
    budget.updateSettings({ currency: "USD" });
    await mirror.settled();
    expect(shell.log).toEqual([]);
  });

  it.each([
    ["edited in another program", () => shell.files.set(path, '{"edited": true}'), '{"edited": true}'],
    ["deleted", () => shell.files.delete(path), undefined],
  ])("stops when the file was %s and leaves it as it is", async (_label, meddle, remains) => {
    const { budget, mirror } = await started();
    meddle();
    budget.addTransaction(lunch);
    budget.addTransaction({ ...lunch, description: "Dinner" });
    await mirror.settled();
    expect(mirror.failure).toBe(backupStoppedMessage);
    expect(mirror.file).toBe("");
    expect(shell.files.get(path)).toBe(remains);
    expect(shell.log.filter((op) => op.startsWith("write"))).toEqual([]);
    // The budget itself was saved regardless.
    expect(budget.transactions).toHaveLength(2);
    // Choosing again clears the failure.
    await mirror.choose();
    expect(mirror.failure).toBe("");
    expect(mirror.file).toBe(path);
  });

  it("stops on entering the example and stays stopped after leaving it", async () => {
    const { budget, mirror } = await started();
    const written = shell.files.get(path);
    budget.useSample(emptyBudget());
    expect(mirror.file).toBe("");
    budget.addTransaction(lunch);
    budget.loadFromLocalStorage(false);
    budget.addTransaction(lunch);
    await mirror.settled();
    expect(mirror.file).toBe("");
    expect(mirror.failure).toBe("");
    expect(shell.files.get(path)).toBe(written);
  });

  it("skips changes while the budget shows an error and writes the next one after it clears", async () => {
    const { budget, mirror } = await started();
    ctx.storage.quota = ctx.storage.used() + 10;
    expect(() => budget.addTransaction(lunch)).toThrow();
    ctx.storage.quota = Infinity;
    budget.addTransaction(lunch);
    await mirror.settled();
    expect(mirror.file).toBe(path);
    expect(shell.files.get(path)).toBe(backupText(budget.data));
  });

  it("does nothing outside the desktop, in the example, with a budget error, or when cancelled", async () => {
    const budget = useBudgetStore();
    budget.loadFromLocalStorage();
    const mirror = startBackupMirror();
    mirror.mirror();
    shell.desktop = false;
    await mirror.choose();
    shell.desktop = true;
    budget.useSample(emptyBudget());
    await mirror.choose();
    ctx.storage.setItem("quillmoor.ledger.v1", "{broken");
    budget.loadFromLocalStorage();
    await mirror.choose();
    expect(shell.saveDialog).not.toHaveBeenCalled();

    ctx.storage.items.clear();
    budget.loadFromLocalStorage();
    shell.chosen = null;
    await mirror.choose();
    expect(mirror.file).toBe("");
    expect(shell.files.size).toBe(0);
  });

  it("keeps following the budget after the component that started it is gone", async () => {
    const budget = useBudgetStore();
    budget.loadFromLocalStorage();
    const caller = effectScope();
    const mirror = caller.run(() => {
      const handle = startBackupMirror();
      handle.mirror();
      return handle;
    })!;
    await mirror.choose();
    caller.stop();
    budget.addTransaction(lunch);
    await mirror.settled();
    expect(shell.files.get(path)).toBe(backupText(budget.data));
  });

  it("writes nothing more once disconnected, even in the middle of a step", async () => {
    const { budget, mirror } = await started();
    const written = shell.files.get(path);
    budget.addTransaction(lunch);
    // The step has started and waits for the file to be read back.
    await Promise.resolve();
    stopBackupMirror();
    await mirror.settled();
    expect(shell.log).toEqual([`read ${path}`]);
    expect(shell.files.get(path)).toBe(written);
    expect(mirror.failure).toBe("");
  });

  it("writes a change made while the first copy is written once that copy is done", async () => {
    const budget = useBudgetStore();
    budget.loadFromLocalStorage();
    const mirror = startBackupMirror();
    mirror.mirror();
    shell.duringWrite = () => budget.addTransaction(lunch);
    await mirror.choose();
    await mirror.settled();
    expect(shell.log).toEqual([`write ${path}`, `read ${path}`, `write ${path}`]);
    expect(shell.files.get(path)).toBe(backupText(budget.data));
    expect(budget.transactions).toHaveLength(1);
    expect(mirror.file).toBe(path);
    expect(mirror.failure).toBe("");
  });

  it.each([
    ["entering the example", () => useBudgetStore().useSample(emptyBudget())],
    ["disconnecting", () => stopBackupMirror()],
  ])("stays stopped after %s while the first copy is written", async (_label, meanwhile) => {
    const budget = useBudgetStore();
    budget.loadFromLocalStorage();
    const mirror = startBackupMirror();
    mirror.mirror();
    shell.duringWrite = meanwhile;
    await mirror.choose();
    expect(mirror.file).toBe("");
    const written = shell.files.get(path);
    budget.loadFromLocalStorage(false);
    budget.addTransaction(lunch);
    await mirror.settled();
    expect(mirror.file).toBe("");
    expect(shell.log).toEqual([`write ${path}`]);
    expect(shell.files.get(path)).toBe(written);
  });

  it("reports a failed first write to the caller and stays stopped", async () => {
    const budget = useBudgetStore();
    budget.loadFromLocalStorage();
    const mirror = startBackupMirror();
    shell.failWrite = true;
    await expect(mirror.choose()).rejects.toBe("Permission denied.");
    expect(mirror.file).toBe("");
    shell.failWrite = false;
    await mirror.choose();
    stopBackupMirror();
    expect(mirror.file).toBe("");
  });
});
