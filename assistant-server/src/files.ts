// The server's own file access: guarded reads that refuse links, swapped
// files, files that change while read and text that is not strict UTF-8, and
// the atomic replacement of the linked CSV under the shared folder lock file.
import { constants, promises as fsp } from "node:fs";
import { createHash, randomUUID } from "node:crypto";
import { constants as osConstants } from "node:os";
import * as path from "node:path";
import { CHANGED_DURING_WRITE, FILE_BUSY } from "./messages";

/** A failure whose message is written for the assistant and shown unchanged. */
export class UserError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "UserError";
  }
}

/** A refusal that carries no message; callers decide what the assistant sees. */
class FileRefused extends Error {
  constructor() {
    super("");
    this.name = "FileRefused";
  }
}

export const LEDGER_LIMIT = 15_728_640;
export const SUMMARY_LIMIT = 524_288;
export const SMALL_FILE_LIMIT = 16_384;

const strictUtf8 = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });

/** SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal digits. */
export function fingerprint(text: string): string {
  return createHash("sha256").update(text, "utf8").digest("hex");
}

/**
 * Reads a whole regular file of at most `limit` bytes as strict UTF-8 text.
 * A leading byte-order mark stays in the text.
 */
export async function guardedRead(file: string, limit: number = LEDGER_LIMIT): Promise<string> {
  return (await guardedReadSeen(file, limit)).text;
}

/** What a guarded read saw of the file: enough to tell that it changed since. */
interface FileState {
  dev: bigint;
  ino: bigint;
  size: bigint;
  mtimeNs: bigint;
}

async function guardedReadSeen(file: string, limit: number): Promise<{ text: string; seen: FileState }> {
  let seen;
  try {
    seen = await fsp.lstat(file, { bigint: true });
  } catch {
    throw new FileRefused();
  }
  if (!seen.isFile() || seen.size > BigInt(limit)) throw new FileRefused();

  let handle: fsp.FileHandle;
  try {
    handle = await fsp.open(file, constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK);
  } catch {
    throw new FileRefused();
  }
  try {
    const opened = await handle.stat({ bigint: true });
    if (
      !opened.isFile() ||
      opened.size > BigInt(limit) ||
      opened.dev !== seen.dev ||
      opened.ino !== seen.ino
    ) {
      throw new FileRefused();
    }
    const size = Number(opened.size);
    const buffer = Buffer.alloc(size + 1);
    let filled = 0;
    while (filled < buffer.length) {
      const { bytesRead } = await handle.read(buffer, filled, buffer.length - filled, filled);
      if (bytesRead === 0) break;
      filled += bytesRead;
    }
    // A file that grew or shrank during the read is refused.
    if (filled !== size) throw new FileRefused();
    try {
      return { text: strictUtf8.decode(buffer.subarray(0, size)), seen: stateOf(opened) };
    } catch {
      throw new FileRefused();
    }
  } catch (error) {
    if (error instanceof FileRefused) throw error;
    throw new FileRefused();
  } finally {
    await handle.close().catch(() => undefined);
  }
}

function stateOf(st: { dev: bigint; ino: bigint; size: bigint; mtimeNs: bigint }): FileState {
  return { dev: st.dev, ino: st.ino, size: st.size, mtimeNs: st.mtimeNs };
}

function sameState(a: FileState, b: FileState): boolean {
  return a.dev === b.dev && a.ino === b.ino && a.size === b.size && a.mtimeNs === b.mtimeNs;
}

// Reads of the linked CSV run one at a time in this process: each holds the
// whole text, its bytes and what is built from it, so calls that arrive
// together wait their turn instead of each holding a copy at once.
let ledgerReads: Promise<unknown> = Promise.resolve();

/** Runs `read` after every ledger read started before it has ended. */
export function oneLedgerReadAtATime<T>(read: () => Promise<T>): Promise<T> {
  const turn = ledgerReads.then(read, read);
  ledgerReads = turn.catch(() => undefined);
  return turn;
}

/** The CSV's whole text through the guarded read, in its turn. */
export function readLedgerText(csvPath: string): Promise<string> {
  return oneLedgerReadAtATime(() => guardedRead(csvPath, LEDGER_LIMIT));
}

/** The folder lock file shared with the desktop program's own writes. */
export function lockFilePath(csvPath: string): string {
  return path.join(path.dirname(csvPath), lockFileName(csvPath));
}

function lockFileName(csvPath: string): string {
  return `.${path.basename(csvPath)}.quillmoor.lock`;
}

/** False when the lock file's name beside the CSV would not fit a file name (255 bytes). */
export function lockNameFits(csvPath: string): boolean {
  return Buffer.byteLength(lockFileName(csvPath), "utf8") <= 255;
}

// Ending on a signal: writes in flight are abandoned before their rename,
// remove what they created, and the process ends once none is left.
let stopSignal: NodeJS.Signals | null = null;
let writesInFlight = 0;

/** The write was abandoned because the process is ending. */
class Stopping extends Error {}

function endIfStopping(): void {
  // The status a shell reports for a process ended by that signal.
  if (stopSignal !== null && writesInFlight === 0) process.exit(128 + osConstants.signals[stopSignal]);
}

function abandonIfStopping(): void {
  if (stopSignal !== null) throw new Stopping();
}

/**
 * Ends the process on SIGTERM, SIGINT and SIGHUP, but only once no write of
 * the CSV is in flight: a write not yet renamed is abandoned at its next
 * step and removes its temporary file and lock file first.
 */
export function endOnSignals(): void {
  for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"] as const) {
    process.on(signal, () => {
      stopSignal ??= signal;
      endIfStopping();
    });
  }
}

/**
 * Replaces the CSV with `text` if the file still has `expected` as its
 * fingerprint. `validate` checks the new text before any file is touched;
 * `beforeRename` runs just before the rename (the access check). Gives the
 * fingerprint of the new text.
 */
export async function writeLedgerAtomically(
  csvPath: string,
  expected: string,
  text: string,
  beforeRename: () => Promise<void>,
  validate: (text: string) => void,
): Promise<string> {
  validate(text);
  writesInFlight += 1;
  try {
    await replaceUnderLock(csvPath, expected, text, beforeRename);
  } catch (error) {
    if (error instanceof Stopping) throw new UserError(FILE_BUSY);
    throw error;
  } finally {
    writesInFlight -= 1;
    endIfStopping();
  }
  return fingerprint(text);
}

async function replaceUnderLock(
  csvPath: string,
  expected: string,
  text: string,
  beforeRename: () => Promise<void>,
): Promise<void> {
  const folder = path.dirname(csvPath);
  const lockPath = lockFilePath(csvPath);
  let lock: fsp.FileHandle;
  try {
    lock = await fsp.open(
      lockPath,
      constants.O_CREAT | constants.O_EXCL | constants.O_RDWR | constants.O_NOFOLLOW,
      0o600,
    );
  } catch {
    // Present (another writer, or one that crashed) or not creatable.
    throw new UserError(FILE_BUSY);
  }

  const tempPath = path.join(folder, `.quillmoor-${randomUUID()}.tmp`);
  try {
    abandonIfStopping();
    const temp = await fsp.open(
      tempPath,
      constants.O_CREAT | constants.O_EXCL | constants.O_WRONLY | constants.O_NOFOLLOW,
      0o600,
    );
    try {
      await temp.writeFile(text, "utf8");
      // Private while it is written; the replaced file keeps its own mode.
      const { mode } = await fsp.lstat(csvPath);
      await temp.chmod(mode & 0o7777);
      await temp.sync();
    } finally {
      await temp.close();
    }

    abandonIfStopping();
    const current = await oneLedgerReadAtATime(() => guardedReadSeen(csvPath, LEDGER_LIMIT));
    if (fingerprint(current.text) !== expected) throw new UserError(CHANGED_DURING_WRITE);

    await beforeRename();
    // A program that ignores the lock file may have changed the CSV since
    // the re-read: its identity, size and modification time must be those
    // the re-read saw, just before the rename.
    const now = await fsp.lstat(csvPath, { bigint: true }).catch(() => null);
    if (now === null || !sameState(stateOf(now), current.seen)) throw new UserError(CHANGED_DURING_WRITE);
    abandonIfStopping();
    await fsp.rename(tempPath, csvPath);
    await syncFolder(folder);
  } finally {
    await fsp.unlink(tempPath).catch(() => undefined);
    await lock.close().catch(() => undefined);
    await fsp.unlink(lockPath).catch(() => undefined);
  }
}

/** Flushes the folder entry of a rename to disk; a failure here changes nothing. */
async function syncFolder(folder: string): Promise<void> {
  try {
    const handle = await fsp.open(folder, constants.O_RDONLY | constants.O_DIRECTORY);
    try {
      await handle.sync();
    } finally {
      await handle.close();
    }
  } catch {
    // The rename has happened; durability of the folder entry is best effort.
  }
}
