// Handing files to the user and reading the files they choose.
//
// saveFile is the one way the page hands out a file: the desktop shell's save
// dialog plus a text write, the mobile shell's share sheet, or a browser
// download.

import { failureText } from "./failure";
import { isDesktopShell, isMobileShell, mobileShellPlugin } from "./host";

/** Size limit of every file the page reads: 15 MB. */
export const maxReadBytes = 15 * 1024 * 1024;

export const tooLargeMessage = "Choose a backup smaller than 15 MB.";

/** The extension offered by the save dialog: the part after the last ".". */
export function saveExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1);
}

/**
 * Hands `text` out as a file named `name`. True when it was written or handed
 * on, false when the user cancelled. Failures of the dialog or the write
 * reach the caller unchanged.
 */
export async function saveFile(text: string, name: string, type = "application/json"): Promise<boolean> {
  if (isMobileShell()) {
    try {
      await mobileShare(name, text);
      return true;
    } catch (error) {
      if (failureText(error) === "PICK_CANCELLED") return false;
      throw error;
    }
  }
  if (isDesktopShell()) {
    const { saveDialog } = await import("./dialog");
    const path = await saveDialog({
      defaultPath: name,
      filters: [{ name: "Quillmoor", extensions: [saveExtension(name)] }],
    });
    if (!path) return false;
    const { writeTextFile } = await import("./fs");
    await writeTextFile(path, text);
    return true;
  }
  downloadText(text, name, type);
  return true;
}

/** Offers `text` as a browser download named `name`. */
export function downloadText(text: string, name: string, type = "text/csv"): void {
  const blob = new Blob([text], { type: `${type};charset=utf-8;` });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export interface ChosenFile {
  name: string;
  text: string;
}

/**
 * Takes the first file of a file input's change and clears the input at once,
 * so that choosing the same file again is a new choice. Null when nothing was
 * chosen. Files over 15 MB are refused before any byte is read; the text is
 * decoded as UTF-8 with a leading byte-order mark dropped and malformed bytes
 * replaced, so decoding never fails.
 */
export async function takeChosenFile(input: HTMLInputElement): Promise<ChosenFile | null> {
  const file = input.files?.[0] ?? null;
  input.value = "";
  if (!file) return null;
  return readChosenFile(file);
}

export async function readChosenFile(file: Blob & { name: string }): Promise<ChosenFile> {
  if (file.size > maxReadBytes) throw new Error(tooLargeMessage);
  const bytes = new Uint8Array(await file.arrayBuffer());
  return { name: file.name, text: decodeUtf8(bytes) };
}

/** UTF-8 text of `bytes`: BOM dropped, malformed sequences as U+FFFD. */
export function decodeUtf8(bytes: Uint8Array): string {
  return new TextDecoder("utf-8", { fatal: false, ignoreBOM: false }).decode(bytes);
}

/** The chooser's filter for an import kind: a JSON backup or any CSV kind. */
export function acceptFor(kind: "json" | "csv"): string {
  return kind === "json" ? ".json" : ".csv";
}

/**
 * The Android shell's chooser: its plugin's document import picks one
 * document (a JSON one when `json` is set) and hands back its name and text.
 * Null when the person cancelled; any other failure becomes one sentence.
 * The page checks no size here: the plugin reads the document itself.
 */
export async function pickMobileDocument(json: boolean): Promise<ChosenFile | null> {
  const plugin = mobileShellPlugin() as
    | { importDocument?(o: { json: boolean }): Promise<{ name?: unknown; text?: unknown }> }
    | undefined;
  let picked: { name?: unknown; text?: unknown };
  try {
    if (!plugin?.importDocument) throw new Error("No document import.");
    picked = await plugin.importDocument({ json });
  } catch (error) {
    if (failureText(error) === "PICK_CANCELLED") return null;
    throw new Error(unreadableMessage(json));
  }
  if (typeof picked?.text !== "string") throw new Error(unreadableMessage(json));
  return {
    name: typeof picked.name === "string" ? picked.name : "",
    text: picked.text.startsWith("\uFEFF") ? picked.text.slice(1) : picked.text,
  };
}

/** The failure of the Android chooser for a JSON backup or any CSV kind. */
export function unreadableMessage(json: boolean): string {
  return `Choose a readable ${json ? "JSON" : "CSV"} file up to 15 MB.`;
}

async function mobileShare(name: string, text: string): Promise<void> {
  const plugin = mobileShellPlugin() as { share?(o: { name: string; text: string }): Promise<unknown> } | undefined;
  if (!plugin?.share) throw new Error("Sharing is not available.");
  await plugin.share({ name, text });
}
