// The page's side of the desktop shell's command bridge.
//
// Inside the desktop window the shell installs a script message handler named
// "quillmoor": `postMessage({ cmd, args })` returns a promise that resolves
// with the command's JSON result, or rejects with an Error whose message is
// the command's sentence. `invoke` turns that rejection into the bare
// sentence, so callers can show it unchanged.
//
// Shell events (such as "menu-event") arrive through
// `window.__quillmoorShell.dispatch(event, payloadJson)`, which the shell
// calls with the payload encoded as JSON text.

import { failureText } from "./failure";

type Handler = (payload: never) => void;

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface ShellDispatcher {
  dispatch(event: string, payloadJson: string): void;
}

interface ShellWindow {
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  __quillmoorShell?: ShellDispatcher;
}

const HANDLER_NAME = "quillmoor";

/** The sentence that every bridge call rejects with outside the desktop window. */
export const NO_BRIDGE = "This action needs the Quillmoor desktop program.";

function shellWindow(): ShellWindow | undefined {
  return typeof window === "undefined" ? undefined : (window as unknown as ShellWindow);
}

function messageHandler(): MessageHandler | undefined {
  const h = shellWindow()?.webkit?.messageHandlers?.[HANDLER_NAME];
  return h && typeof h.postMessage === "function" ? h : undefined;
}

/** True inside the desktop window, where the shell's command bridge exists. */
export function hasBridge(): boolean {
  return messageHandler() !== undefined;
}

const surrogate = /[\ud800-\udfff]/;

/**
 * The text with every lone surrogate replaced by U+FFFD, as UTF-8 encoding
 * (and so the content fingerprint) treats it. The shell reads a call as
 * JSON and refuses a lone surrogate there, so no string goes out with one.
 */
export function wellFormedText(text: string): string {
  if (!surrogate.test(text)) return text;
  let out = "";
  let from = 0;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    if (unit < 0xd800 || unit > 0xdfff) continue;
    if (unit <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        i += 1;
        continue;
      }
    }
    out += text.slice(from, i) + "\ufffd";
    from = i + 1;
  }
  return from === 0 ? text : out + text.slice(from);
}

function isPlainObject(value: object): boolean {
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

/** A call's arguments with every string in them well formed. */
function wellFormedValue(value: unknown): unknown {
  if (typeof value === "string") return wellFormedText(value);
  if (Array.isArray(value)) return value.map(wellFormedValue);
  if (value !== null && typeof value === "object" && isPlainObject(value)) {
    const out: Record<string, unknown> = {};
    for (const [key, member] of Object.entries(value)) out[wellFormedText(key)] = wellFormedValue(member);
    return out;
  }
  return value;
}

/**
 * Calls a native command. Resolves with its JSON result; rejects with the
 * plain sentence (a string, not an Error). Strings in the arguments are sent
 * well formed (a lone surrogate as U+FFFD).
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = messageHandler();
  if (!handler) throw NO_BRIDGE;
  try {
    return (await handler.postMessage({ cmd, args: wellFormedValue(args) })) as T;
  } catch (reason) {
    throw failureText(reason);
  }
}

// Listeners by event name. The registry is installed on the window once, so
// the shell can reach it whichever module instance loaded first.
const listeners = new Map<string, Set<Handler>>();
let nextListenerId = 1;

function installDispatcher(): void {
  const w = shellWindow();
  if (!w || w.__quillmoorShell) return;
  w.__quillmoorShell = {
    dispatch(event: string, payloadJson: string) {
      let payload: unknown;
      try {
        payload = JSON.parse(payloadJson);
      } catch {
        return;
      }
      for (const handler of [...(listeners.get(event) ?? [])]) {
        try {
          (handler as (p: unknown) => void)(payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
  };
}

/**
 * Listens to a shell event. Returns the function that stops listening; it
 * may be called more than once.
 */
export function listen<T>(event: string, handler: (payload: T) => void): () => void {
  installDispatcher();
  const set = listeners.get(event) ?? new Set<Handler>();
  listeners.set(event, set);
  const own = handler as Handler;
  set.add(own);
  const id = nextListenerId++;
  // Tell the shell too; the page-side registry decides delivery, so a failure
  // here changes nothing for the page.
  if (hasBridge()) invoke("plugin:event|listen", { event, handler: id }).catch(() => undefined);
  let active = true;
  return () => {
    if (!active) return;
    active = false;
    set.delete(own);
    if (set.size === 0) listeners.delete(event);
    if (hasBridge()) invoke("plugin:event|unlisten", { event, eventId: id }).catch(() => undefined);
  };
}

let nextChannelId = 1;

/**
 * A channel on which the shell sends the messages of one command (such as
 * download progress): pass its `id` in the command's arguments, and `close`
 * it when the command has ended. Messages arrive as the event "channel:<id>".
 */
export function channel<T>(handler: (message: T) => void): { id: number; close(): void } {
  installDispatcher();
  const id = nextChannelId++;
  const name = `channel:${id}`;
  listeners.set(name, new Set<Handler>([handler as Handler]));
  return { id, close: () => void listeners.delete(name) };
}

installDispatcher();
