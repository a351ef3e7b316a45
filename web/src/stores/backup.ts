// The automatic backup file: in the desktop program the page writes the budget
// to a JSON file the person chose, after every change, while the page is open.
// Before each rewrite it reads the file back; when the file no longer holds
// what the page last wrote (edited elsewhere, deleted), the mirror stops and
// the file is left as it is.
import { defineStore } from "pinia";
import { computed, ref, watch } from "vue";
import { backupText } from "@core";
import type { BudgetDocument } from "@core";
import { useBudgetStore } from "./budget";
import { isDesktopShell } from "../platform/host";

export const backupFileName = "quillmoor-backup.json";
export const backupStoppedMessage =
  "File backup stopped. The file changed or is unavailable. Your main budget is still on this device.";

export interface BackupMirror {
  /** Path of the chosen file; empty while no mirror runs. */
  readonly file: string;
  /** Message of the last stop; empty when none. */
  readonly failure: string;
  /** Lets the person pick the file and writes the first copy. */
  choose(): Promise<void>;
  /** Starts following the budget's changes; later calls do nothing more. */
  mirror(): void;
}

const useBackupMirror = defineStore("backup-mirror", () => {
  const budget = useBudgetStore();

  const path = ref("");
  const lastFailure = ref("");
  let lastWritten = "";
  // The chain of file steps: one at a time, in the order of the changes. Each
  // step catches its own failure, so the chain never stalls.
  let queue: Promise<void> = Promise.resolve();
  let watching = false;
  // Counts the stops, so that a first copy still being written when the
  // mirror is stopped does not start it afterwards.
  let stops = 0;

  function stop(): void {
    stops += 1;
    path.value = "";
    lastWritten = "";
  }

  function enqueue(step: () => Promise<void>): Promise<void> {
    const run = queue.then(step);
    queue = run.catch(() => undefined);
    return run;
  }

  async function choose(): Promise<void> {
    if (!isDesktopShell() || budget.demo || budget.error) return;
    const { saveDialog } = await import("../platform/dialog");
    const chosen = await saveDialog({
      defaultPath: backupFileName,
      filters: [{ name: "Budget backup", extensions: ["json"] }],
    });
    if (!chosen) return;
    // The first copy is itself a step of the queue: it starts once every
    // pending step has finished, and no later step can interleave with it.
    await enqueue(async () => {
      const { writeTextFile } = await import("../platform/fs");
      const stopsBefore = stops;
      const text = backupText(budget.data);
      await writeTextFile(chosen, text);
      if (stops !== stopsBefore) return;
      lastWritten = text;
      path.value = chosen;
      lastFailure.value = "";
      // A change made while the first copy was written found no file to
      // follow; the budget as it stands now is queued behind this step (a
      // budget that did not change writes nothing).
      follow(budget.data);
    });
  }

  function follow(document: BudgetDocument): void {
    if (budget.demo) {
      stop();
      return;
    }
    const target = path.value;
    if (!target || budget.error) return;
    const text = backupText(document);
    void enqueue(async () => {
      if (path.value !== target || text === lastWritten) return;
      const { readTextFile, writeTextFile } = await import("../platform/fs");
      const content = await readTextFile(target);
      if (content !== lastWritten) throw new Error("The backup file changed outside the page.");
      await writeTextFile(target, text);
      lastWritten = text;
    }).catch(() => {
      // Only the mirror of this file stops; a newer choice stays.
      if (path.value !== target) return;
      lastFailure.value = backupStoppedMessage;
      stop();
    });
  }

  // The watcher belongs to this store, not to whichever component calls
  // `mirror`, so it lives as long as the page's one mirror does. Synchronous:
  // every replacement of the document is seen, in order, with its text taken
  // at once.
  watch(
    () => budget.data,
    (document) => {
      if (watching) follow(document);
    },
    { flush: "sync" },
  );

  function mirror(): void {
    watching = true;
  }

  /** Resolves when every queued step has finished. */
  function settled(): Promise<void> {
    return queue;
  }

  return {
    file: computed(() => path.value),
    failure: computed(() => lastFailure.value),
    choose,
    mirror,
    stop,
    settled,
  };
});

/** The page's one backup mirror. */
export function startBackupMirror(): BackupMirror & { settled(): Promise<void> } {
  return useBackupMirror();
}

/** Stops mirroring: the file is forgotten; the last failure stays shown. */
export function stopBackupMirror(): void {
  useBackupMirror().stop();
}
