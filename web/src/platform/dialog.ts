// Native file and message dialogs of the desktop shell.
import { hasBridge, invoke, NO_BRIDGE } from "./bridge";
import { failureText } from "./failure";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
  title?: string;
}

export interface OpenDialogOptions {
  filters?: DialogFilter[];
  multiple?: false;
  title?: string;
}

export interface MessageOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
}

export interface AskOptions extends MessageOptions {
  cancelLabel?: string;
}

/** Shows the save dialog; resolves with the chosen path, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options });
}

/** Shows the open dialog for one file; resolves with its path, or null when cancelled. */
export function openDialog(options: OpenDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|open", { options: { ...options, multiple: false } });
}

// Message boxes go through the dialog service's own channel, the one that also
// carries the page's window.alert and window.confirm; the page's permission
// list covers only the file dialogs.
interface BoxHandler {
  postMessage(message: unknown): Promise<unknown>;
}

async function box(kind: "message" | "confirm", text: string, options: AskOptions): Promise<unknown> {
  const w = window as unknown as { webkit?: { messageHandlers?: Record<string, BoxHandler | undefined> } };
  const handler = w.webkit?.messageHandlers?.quillmoorDialog;
  if (!hasBridge() || !handler) throw NO_BRIDGE;
  try {
    // `kind` names the box (one button or two); the caller's `kind` is its
    // severity and travels as `level`, so it never turns a question into a
    // one-button message.
    const { kind: level, ...labels } = options;
    return await handler.postMessage({ ...labels, level: level ?? "info", kind, message: String(text) });
  } catch (reason) {
    throw failureText(reason);
  }
}

/** A native message box with one button; resolves when it closes. */
export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  await box("message", text, options);
}

/** A native box with OK and Cancel; true when the user chose OK. */
export async function ask(text: string, options: AskOptions = {}): Promise<boolean> {
  return (await box("confirm", text, options)) === true;
}

/** The same box as `ask`. */
export function confirm(text: string, options: AskOptions = {}): Promise<boolean> {
  return ask(text, options);
}
