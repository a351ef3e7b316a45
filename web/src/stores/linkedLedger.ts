// The linked-ledger store: ties the budget to one full-ledger CSV file and
// keeps the two in step while the window is open. A change of the budget is
// written to the file about 450 ms later; a change of the file made elsewhere
// is read on the next tick, focus or visibility change; when both changed,
// nothing is written either way and the file's version waits as a preview.
//
// Every action notes the link generation, the link and the budget document
// before it awaits anything, and checks them again after each awaited step
// (`assertUnchanged`), so a disconnect, another window's link or a budget
// change in the meantime ends the action instead of writing stale text.
import { defineStore } from "pinia";
import { computed, ref, shallowRef, watch } from "vue";
import { readLedgerCsv, sha256Hex, writeLedgerCsv } from "@core";
import type { BudgetDocument } from "@core";
import { linkKey, pageStorage } from "../platform/storage";
import {
  forgetLedgerFile,
  ledgerLinkSupported,
  permissionMessage,
  pickLedgerFile,
  readLedgerFile,
  writeLedgerFile,
} from "../platform/ledgerFiles";
import { failureText } from "../platform/failure";
import { useBudgetStore } from "./budget";
import { useWorkspaceStore } from "./workspace";

/** The link as the page knows it: the file's name and the two fingerprints of the last moment in step. */
export interface LinkState {
  name: string;
  base: string;
  local: string;
}

/** A file version waiting for the user: its budget, the link accepting it sets, the budget it was made against. */
export interface LinkPreview {
  data: BudgetDocument;
  link: LinkState;
  source: BudgetDocument;
}

export type SyncDecision = "same" | "write" | "read" | "conflict";

export const linkChangedMessage = "The budget or file link changed. Reload this window before proceeding.";
export const newFileChangedMessage = "The new CSV changed. Open it again to check its contents.";
export const conflictMessage =
  "Both copies changed. Saving to the CSV is paused. Export a copy here before choosing which budget to keep.";
export const forgetFailedMessage = "Link stopped. The system could not forget the saved file permission.";
/** What a failure without a sentence of its own shows: the file layer's permission sentence. */
export const openFailedMessage = permissionMessage;
export const selectAgainMessage = "Select the file again.";
export const fileChangedMessage = "The file changed. Cancel and check it again.";

export const acceptTitle = "Use the selected CSV?";
export const acceptButton = "Use this file";
export const acceptText =
  "This replaces this device’s budget and keeps future changes in sync while the app is open. Save a separate copy of your current budget first.";

/** Wait after the last change before a check runs. */
export const checkDelay = 450;
/** Period of the monitor's tick. */
export const tickPeriod = 15_000;

const fingerprint = /^[0-9a-f]{64}$/;

/** The link state's stored text: its three keys in their fixed order. */
function linkText(state: LinkState | null): string {
  return state === null ? "null" : JSON.stringify({ name: state.name, base: state.base, local: state.local });
}

/** The stored link, or null when it is absent or not a well-formed link state. */
export function readLinkState(): LinkState | null {
  let text: string | null;
  try {
    text = pageStorage().getItem(linkKey);
  } catch {
    return null;
  }
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const { name, base, local } = value as Record<string, unknown>;
  if (typeof name !== "string" || typeof base !== "string" || typeof local !== "string") return null;
  if (!fingerprint.test(base) || !fingerprint.test(local)) return null;
  return { name, base, local };
}

/** What a check does, from the link and the fingerprints of the file (F) and of the budget (B). */
export function decideSync(link: LinkState, file: string, budget: string): SyncDecision {
  if (file === budget) return "same";
  const fileSame = file === link.base;
  const budgetSame = budget === link.local;
  if (fileSame) return budgetSame ? "same" : "write";
  return budgetSame ? "read" : "conflict";
}

function isCancel(error: unknown): boolean {
  const e = error as { name?: unknown; message?: unknown } | null;
  return error === "PICK_CANCELLED" || e?.name === "AbortError" || e?.message === "PICK_CANCELLED";
}

function pageHidden(): boolean {
  return typeof document !== "undefined" && document.visibilityState === "hidden";
}

export const useLinkedLedgerStore = defineStore("linked-ledger", () => {
  const budget = useBudgetStore();
  const workspace = useWorkspaceStore();

  const file = shallowRef<LinkState | null>(readLinkState());
  const preview = shallowRef<LinkPreview | null>(null);
  const busy = ref(false);
  const problem = ref("");
  const checked = ref(false);
  const supported = ref(ledgerLinkSupported());
  const allowed = computed(() => workspace.ready && !budget.demo && !budget.error);

  let linkGeneration = 0;
  let checkPending = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // The fingerprint of a text whose write failed after it was sent: the file
  // may hold it now, and the next check that finds it there takes it as this
  // window's own write rather than a change made elsewhere.
  let unconfirmedWrite: string | null = null;

  /** Stores the link, then shows it; a refused write changes nothing here. */
  function setLinkState(state: LinkState | null): void {
    const storage = pageStorage();
    if (state) storage.setItem(linkKey, linkText(state));
    else storage.removeItem(linkKey);
    showLinkState(state);
  }

  /** The page's side of a link change: the link, and nothing waiting from before. */
  function showLinkState(state: LinkState | null): void {
    file.value = state;
    checked.value = state !== null;
    problem.value = "";
    preview.value = null;
    unconfirmedWrite = null;
  }

  function assertUnchanged(generation: number, document?: BudgetDocument): void {
    if (
      !allowed.value ||
      generation !== linkGeneration ||
      linkText(readLinkState()) !== linkText(file.value) ||
      (document !== undefined && budget.data !== document)
    ) {
      throw new Error(linkChangedMessage);
    }
  }

  function reportLinkError(error: unknown): void {
    if (isCancel(error)) return;
    problem.value = failureText(error, openFailedMessage);
  }

  function scheduleCheck(): void {
    if (!file.value || !allowed.value) return;
    checked.value = false;
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      void check();
    }, checkDelay);
  }

  /** Ends a pick or a check: frees the store and runs a check asked for meanwhile. */
  function finish(): void {
    busy.value = false;
    if (checkPending) {
      checkPending = false;
      scheduleCheck();
    }
  }

  /**
   * Drops the waiting preview. An offer (no file linked yet) has a native
   * link record behind it that the user never accepted: it is forgotten too,
   * since the assistant connector trusts that record.
   */
  function dropPreview(): void {
    if (!preview.value) return;
    preview.value = null;
    // A link made meanwhile, here or in another window, keeps its record.
    if (file.value || readLinkState() !== null) return;
    forgetLedgerFile().catch(() => {
      if (!file.value) problem.value = forgetFailedMessage;
    });
  }

  async function disconnect(): Promise<void> {
    linkGeneration++;
    try {
      setLinkState(null);
    } catch {
      // Storage refused the removal; the link still ends in this window, and
      // the stored link left behind makes the next action ask for a reload.
      showLinkState(null);
    }
    try {
      await forgetLedgerFile();
    } catch {
      problem.value = forgetFailedMessage;
    }
  }

  async function pick(create: boolean): Promise<void> {
    if (!allowed.value || file.value || busy.value || preview.value) return;
    const generation = linkGeneration;
    const document = budget.data;
    busy.value = true;
    problem.value = "";
    try {
      assertUnchanged(generation, document);
      const sent = create ? writeLedgerCsv(document) : "";
      const picked = await pickLedgerFile(create, sent);
      if (!picked) return;
      const read = readLedgerCsv(picked.text);
      const [base, local] = await Promise.all([sha256Hex(picked.text), sha256Hex(writeLedgerCsv(read))]);
      const link: LinkState = { name: picked.name, base, local };
      assertUnchanged(generation, document);
      if (create) {
        if (picked.text !== sent) throw new Error(newFileChangedMessage);
        setLinkState(link);
        workspace.toast(`Linked ${link.name}`);
      } else {
        preview.value = { data: read, link, source: document };
      }
    } catch (error) {
      reportLinkError(error);
      // A native pick records the file before the page has read it: forget
      // that record when the page did not take the file.
      if (!file.value && readLinkState() === null) forgetLedgerFile().catch(() => undefined);
    } finally {
      finish();
    }
  }

  function accept(): void {
    const offered = preview.value;
    if (!offered || !allowed.value || busy.value) return;
    workspace.open({
      type: "confirm",
      title: acceptTitle,
      text: acceptText,
      button: acceptButton,
      danger: true,
      run: async () => {
        const generation = linkGeneration;
        if (preview.value !== offered) throw new Error(selectAgainMessage);
        assertUnchanged(generation, offered.source);
        const current = await readLedgerFile(true);
        if ((await sha256Hex(current.text)) !== offered.link.base) throw new Error(fileChangedMessage);
        assertUnchanged(generation, offered.source);
        budget.commit(offered.data);
        setLinkState(offered.link);
        budget.sync();
        workspace.toast(`Opened ${offered.link.name}`);
      },
    });
  }

  async function check(force = false): Promise<void> {
    if (!file.value || !allowed.value || !supported.value) return;
    if (!force && (workspace.modal || preview.value || (pageHidden() && checked.value))) return;
    if (busy.value) {
      checkPending = true;
      return;
    }
    const generation = linkGeneration;
    const document = budget.data;
    const noted = file.value;
    busy.value = true;
    try {
      assertUnchanged(generation);
      const read = await readLedgerFile(force);
      const text = writeLedgerCsv(document);
      const [fileHash, budgetHash] = await Promise.all([sha256Hex(read.text), sha256Hex(text)]);
      assertUnchanged(generation, document);
      const link =
        unconfirmedWrite !== null && fileHash === unconfirmedWrite
          ? { name: noted.name, base: fileHash, local: fileHash }
          : noted;
      const decision = decideSync(link, fileHash, budgetHash);
      if (decision === "same") {
        setLinkState({ name: read.name, base: fileHash, local: budgetHash });
        return;
      }
      if (decision === "write") {
        unconfirmedWrite = budgetHash;
        await writeLedgerFile(text, fileHash);
        assertUnchanged(generation);
        setLinkState({ name: read.name, base: budgetHash, local: budgetHash });
        // A change made while the write ran has its own check waiting: the
        // two are not in step until that check has run (a hidden window
        // skips a check of a link that reads as checked).
        if (budget.data !== document) checked.value = false;
        return;
      }
      const fileDocument = readLedgerCsv(read.text);
      const local = await sha256Hex(writeLedgerCsv(fileDocument));
      const next: LinkState = { name: read.name, base: fileHash, local };
      assertUnchanged(generation, document);
      if (local === budgetHash) {
        setLinkState(next);
        return;
      }
      if (decision === "conflict") {
        problem.value = conflictMessage;
        preview.value = { data: fileDocument, link: next, source: document };
        return;
      }
      if (workspace.modal) return;
      budget.commit(fileDocument);
      setLinkState(next);
      budget.sync();
      workspace.toast(`Updated from ${next.name}`);
    } catch (error) {
      if (generation === linkGeneration) reportLinkError(error);
    } finally {
      finish();
    }
  }

  function monitor(): () => void {
    const tick = (): void => {
      if (!pageHidden() || !checked.value) void check();
    };
    const interval = setInterval(tick, tickPeriod);
    const hasWindow = typeof window !== "undefined";
    if (hasWindow) window.addEventListener("focus", tick);
    if (typeof document !== "undefined") document.addEventListener("visibilitychange", tick);
    const stopWatch = watch(
      [allowed, () => budget.data],
      () => {
        if (!allowed.value) {
          dropPreview();
          return;
        }
        if (preview.value && preview.value.source !== budget.data) dropPreview();
        scheduleCheck();
      },
      { immediate: true },
    );
    return () => {
      stopWatch();
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      clearInterval(interval);
      if (hasWindow) window.removeEventListener("focus", tick);
      if (typeof document !== "undefined") document.removeEventListener("visibilitychange", tick);
    };
  }

  return { file, preview, busy, allowed, problem, checked, supported, monitor, pick, accept, check, disconnect };
});
