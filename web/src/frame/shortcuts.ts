// The frame's two keyboard shortcuts: Ctrl/⌘+K opens the search, and
// Ctrl/⌘+Shift+N an empty transaction form.

export function shortcutSymbol(userAgent: string): string {
  return /Mac|iPad|iPhone/.test(userAgent) ? "⌘" : "Ctrl";
}

export type ShortcutRequest = { type: "search" } | { type: "entry" };

/** The request a key press opens, or null when it is no shortcut of the frame. */
export function shortcutRequest(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey">): ShortcutRequest | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  const key = typeof event.key === "string" ? event.key.toLowerCase() : "";
  if (key === "k") return { type: "search" };
  if (key === "n" && event.shiftKey) return { type: "entry" };
  return null;
}
