// What the assistant setup panel derives from the connector's status: the
// labels, the order of the list, whether a connection is possible and what
// each client's action button says.
import type { AssistantStatus, Client, ClientStatus, Mode } from "../../platform/assistants";

export const clientLabels: Record<Client, string> = {
  codex: "ChatGPT desktop / Codex",
  claude: "Claude Desktop",
  cursor: "Grok Build / Cursor",
  gemini: "Gemini CLI",
  claudeCode: "Claude Code",
};

/** The mode as a client row shows it. */
export const modeRowLabels: Record<Mode, string> = {
  summary: "Saved summary",
  read: "Read full budget",
  edit: "Read and edit budget",
};

/** The options under "Access for this connection". */
export const modeOptions: ReadonlyArray<{ mode: Mode; text: string }> = [
  { mode: "summary", text: "Read the saved summary only" },
  { mode: "read", text: "Read my full linked budget" },
  { mode: "edit", text: "Read and edit my linked budget" },
];

export const fallbackFailure = "Could not access the client settings. Try refreshing.";
export const recheckFailure = "Refresh apps to check the current setup.";

/** The sentence of a rejected command: the rejection itself when it is one. */
export function failureSentence(reason: unknown): string {
  return typeof reason === "string" ? reason : fallbackFailure;
}

/**
 * The clients in the connector's order, those that are detected or managed
 * first; the sort is stable, so each group keeps that order.
 */
export function listedClients(status: AssistantStatus | null): ClientStatus[] {
  if (!status) return [];
  const present = (c: ClientStatus) => c.detected || c.managed;
  return [...status.clients.filter(present), ...status.clients.filter((c) => !present(c))];
}

/** The members of the linked-ledger store that decide whether the link is in step. */
export interface LedgerView {
  file: { name: string } | null;
  allowed: boolean;
  checked: boolean;
  busy: boolean;
  preview: unknown;
  problem: string;
}

export function ledgerReady(ledger: LedgerView): boolean {
  return !!ledger.file && ledger.allowed && ledger.checked && !ledger.busy && !ledger.preview && !ledger.problem;
}

export function canConnect(status: AssistantStatus | null, mode: Mode, ready: boolean): boolean {
  return !!status?.node && (mode === "summary" || ready);
}

export function actionLabel(client: ClientStatus, selected: Mode): string {
  if (!client.managed) return "Connect";
  if (client.mode !== selected) return "Update access";
  return selected === "summary" ? "Refresh summary" : "Reconnect";
}
