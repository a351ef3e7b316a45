// The page's calls of the assistant connector's three native commands. Each
// resolves with the command's JSON result or rejects with its sentence (a
// string), as every bridge call does.
import { invoke } from "./bridge";

export type Client = "codex" | "claude" | "cursor" | "gemini" | "claudeCode";
export type Mode = "summary" | "read" | "edit";

/** One client as the connector sees it. */
export interface ClientStatus {
  client: Client;
  detected: boolean;
  managed: boolean;
  blocked: boolean;
  mode: Mode | null;
  issue: string | null;
}

export interface AssistantStatus {
  clients: ClientStatus[];
  node: boolean;
}

export function assistantStatus(): Promise<AssistantStatus> {
  return invoke<AssistantStatus>("assistant_status");
}

/**
 * Connects a client in a mode; the snapshot text goes along in the summary
 * mode only. True when connected, false when the owner declined the native
 * confirmation.
 */
export function assistantConnect(client: Client, mode: Mode, snapshot: string): Promise<boolean> {
  return invoke<boolean>("assistant_connect", { client, mode, snapshot: mode === "summary" ? snapshot : null });
}

export function assistantDisconnect(client: Client): Promise<void> {
  return invoke<void>("assistant_disconnect", { client });
}
