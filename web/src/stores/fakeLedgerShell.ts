// A stand-in for the desktop shell's ledger commands in page tests: one CSV
// file in memory, the native link record as a flag, the save and open
// dialogs answered by `answer`. It keeps the commands' rules that the page
// relies on: a write replaces the file only while it has the expected
// fingerprint, and pick records the chosen file before the page reads it.
import { sha256Hex } from "@core";

export interface FakeFile {
  name: string;
  text: string;
}

type Post = (message: { cmd: string; args: Record<string, unknown> }) => Promise<unknown>;

export interface FakeLedgerShell {
  /** The CSV on disk, or null when there is none. */
  file: FakeFile | null;
  /** Whether the native link record names the file. */
  record: boolean;
  /** Names of the commands called, in order. */
  calls: string[];
  /** The dialog's answer to a pick: the chosen file (created with the sent text when `create`), or null. */
  answer: (create: boolean) => FakeFile | null;
  /** The next call of a command fails with this sentence before doing anything. */
  refuse: Map<string, string>;
  /** The next write replaces the file and then fails with this sentence. */
  failAfterWrite: string | null;
  /** Holds the next call of `cmd` until the returned function is called. */
  hold(cmd: string): () => void;
  /** Texts written by ledger_write, in order. */
  written: string[];
  remove(): void;
}

const access = "Could not access the linked CSV. Check the folder and its permissions.";
const changed = "The CSV changed. Check it again before saving.";

interface TestWindow {
  webkit?: { messageHandlers: Record<string, { postMessage: Post }> };
}

export function installFakeLedgerShell(initial: FakeFile | null = null): FakeLedgerShell {
  const holds = new Map<string, Promise<void>>();
  const shell: FakeLedgerShell = {
    file: initial,
    record: false,
    calls: [],
    answer: () => null,
    refuse: new Map(),
    failAfterWrite: null,
    written: [],
    hold(cmd) {
      let release!: () => void;
      holds.set(cmd, new Promise<void>((r) => (release = r)));
      return release;
    },
    remove() {
      delete (window as unknown as TestWindow).webkit;
    },
  };

  async function run(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    const held = holds.get(cmd);
    if (held) {
      holds.delete(cmd);
      await held;
    }
    const refusal = shell.refuse.get(cmd);
    if (refusal) {
      shell.refuse.delete(cmd);
      throw new Error(refusal);
    }
    switch (cmd) {
      case "ledger_pick": {
        const create = args.create as boolean;
        const chosen = shell.answer(create);
        if (!chosen) return null;
        if (create) shell.file = { name: chosen.name, text: chosen.text || (args.text as string) };
        else shell.file = chosen;
        shell.record = true;
        return { ...shell.file };
      }
      case "ledger_read":
        if (!shell.record || !shell.file) throw new Error(access);
        return { ...shell.file };
      case "ledger_write": {
        if (!shell.record || !shell.file) throw new Error(access);
        if ((await sha256Hex(shell.file.text)) !== args.expected) throw new Error(changed);
        shell.file = { ...shell.file, text: args.text as string };
        shell.written.push(args.text as string);
        const after = shell.failAfterWrite;
        shell.failAfterWrite = null;
        if (after) throw new Error(after);
        return null;
      }
      case "ledger_forget":
        shell.record = false;
        return null;
      default:
        throw new Error(`Command ${cmd} not found`);
    }
  }

  (window as unknown as TestWindow).webkit = {
    messageHandlers: {
      quillmoor: {
        postMessage: ({ cmd, args }) => {
          shell.calls.push(cmd);
          return run(cmd, args);
        },
      },
    },
  };
  return shell;
}
