// The four file operations of the linked CSV. In the desktop program they are
// the shell's ledger commands; in a browser that offers the platform's file
// pickers they work on a file handle kept in IndexedDB. The linked-ledger
// store reaches the file only through these.
import { get as idbGet, set as idbSet, del as idbDel } from "idb-keyval";
import { ledgerFileName, sha256Hex, type LedgerFile } from "@core";
import { isDesktopShell, isMobileShell } from "./host";

/** The IndexedDB key of the browser build's file handle. */
export const fileHandleKey = "quillmoor.file.v1";

export const permissionMessage = "Cannot open the linked file. Check permissions and try again.";
export const browserChangedMessage = "The CSV changed. Check it again before saving.";
export const browserTooLargeMessage = "Select a regular CSV file up to 15 MB.";
export const browserNameTakenMessage = "Choose a new name or open the existing file.";

const maxLedgerBytes = 15 * 1024 * 1024;

type InvokeFn = <T>(name: string, args?: Record<string, unknown>) => Promise<T>;
let invokeFn: InvokeFn | undefined;

/** Calls a native command, loading the bridge's invoke on first use. */
export async function invokeNative<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  invokeFn ??= (await import("./bridge")).invoke;
  return invokeFn<T>(name, args);
}

// The parts of the File System Access interface used here.
interface WritableFile {
  write(text: string): Promise<void>;
  close(): Promise<void>;
}
interface FileHandle {
  name: string;
  getFile(): Promise<File>;
  createWritable(): Promise<WritableFile>;
  queryPermission?(o: { mode: "readwrite" }): Promise<PermissionState>;
  requestPermission?(o: { mode: "readwrite" }): Promise<PermissionState>;
}
interface PickerOptions {
  suggestedName?: string;
  types: { description: string; accept: Record<string, string[]> }[];
  excludeAcceptAllOption?: boolean;
}
interface PickerWindow {
  showSaveFilePicker?(o: PickerOptions): Promise<FileHandle>;
  showOpenFilePicker?(o: PickerOptions & { multiple: false }): Promise<FileHandle[]>;
}

const csvTypes = [{ description: "Budget CSV", accept: { "text/csv": [".csv"] } }];

function pickers(): PickerWindow | undefined {
  if (typeof window === "undefined") return undefined;
  const w = window as unknown as PickerWindow;
  const ok = typeof w.showSaveFilePicker === "function" && typeof w.showOpenFilePicker === "function";
  return ok && typeof indexedDB !== "undefined" ? w : undefined;
}

/**
 * Whether this build can link a file: always in the desktop program; in a
 * browser only where its file pickers and IndexedDB exist. The mobile shell's
 * file service is not reached from here.
 */
export function ledgerLinkSupported(): boolean {
  if (isDesktopShell()) return true;
  return !isMobileShell() && pickers() !== undefined;
}

function isAbort(error: unknown): boolean {
  return error instanceof Error ? error.name === "AbortError" : (error as { name?: unknown })?.name === "AbortError";
}

async function readHandle(handle: FileHandle): Promise<LedgerFile> {
  const file = await handle.getFile();
  if (file.size > maxLedgerBytes) throw new Error(browserTooLargeMessage);
  return { name: handle.name, text: await file.text() };
}

async function writeHandle(handle: FileHandle, text: string): Promise<void> {
  const writable = await handle.createWritable();
  await writable.write(text);
  await writable.close();
}

async function linkedHandle(force: boolean): Promise<FileHandle> {
  const handle = (await idbGet<FileHandle>(fileHandleKey)) ?? null;
  if (!handle) throw new Error(permissionMessage);
  const state = (await handle.queryPermission?.({ mode: "readwrite" })) ?? "granted";
  if (state === "granted") return handle;
  // Asking needs the user's gesture: only a check the user started may ask.
  if (force && (await handle.requestPermission?.({ mode: "readwrite" })) === "granted") return handle;
  throw new Error(permissionMessage);
}

/** Picks (create: saves `text` as a new file) the CSV to link; null when cancelled. */
export async function pickLedgerFile(create: boolean, text: string): Promise<LedgerFile | null> {
  if (isDesktopShell()) return invokeNative<LedgerFile | null>("ledger_pick", { create, text });
  const w = pickers();
  if (!w) throw new Error(permissionMessage);
  let handle: FileHandle;
  try {
    handle = create
      ? await w.showSaveFilePicker!({ suggestedName: ledgerFileName, types: csvTypes })
      : ((await w.showOpenFilePicker!({ types: csvTypes, multiple: false }))[0] as FileHandle);
  } catch (error) {
    if (isAbort(error)) return null;
    throw error;
  }
  if (create) {
    // The save picker may name an existing file; a new link never replaces one.
    if ((await handle.getFile()).size > 0) throw new Error(browserNameTakenMessage);
    await writeHandle(handle, text);
  }
  const file = await readHandle(handle);
  await idbSet(fileHandleKey, handle);
  return file;
}

/** Reads the linked CSV. `force` lets the browser build ask for permission again. */
export async function readLedgerFile(force = false): Promise<LedgerFile> {
  if (isDesktopShell()) return invokeNative<LedgerFile>("ledger_read");
  return readHandle(await linkedHandle(force));
}

/** Replaces the linked CSV with `text` while it still has the fingerprint `expected`. */
export async function writeLedgerFile(text: string, expected: string): Promise<void> {
  if (isDesktopShell()) {
    await invokeNative<null>("ledger_write", { text, expected });
    return;
  }
  const handle = await linkedHandle(false);
  const current = await readHandle(handle);
  if ((await sha256Hex(current.text)) !== expected) throw new Error(browserChangedMessage);
  await writeHandle(handle, text);
}

/** Forgets the linked CSV; the file itself is never touched. */
export async function forgetLedgerFile(): Promise<void> {
  if (isDesktopShell()) {
    await invokeNative<null>("ledger_forget");
    return;
  }
  if (pickers()) await idbDel(fileHandleKey);
}
