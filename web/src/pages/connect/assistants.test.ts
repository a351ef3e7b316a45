import { describe, expect, it } from "vitest";
import type { AssistantStatus, Client, ClientStatus, Mode } from "../../platform/assistants";
import { actionLabel, canConnect, failureSentence, ledgerReady, listedClients, type LedgerView } from "./assistants";

const client = (c: Partial<ClientStatus> & { client: Client }): ClientStatus => ({
  detected: false,
  managed: false,
  blocked: false,
  mode: null,
  issue: null,
  ...c,
});

describe("actionLabel", () => {
  const cases: Array<[string, Partial<ClientStatus>, Mode, string]> = [
    ["not managed, summary selected", { detected: true }, "summary", "Connect"],
    ["not managed, edit selected", { detected: true }, "edit", "Connect"],
    ["managed without a mode", { managed: true }, "summary", "Update access"],
    ["managed without a mode, read selected", { managed: true }, "read", "Update access"],
    ["summary connection, summary selected", { managed: true, mode: "summary" }, "summary", "Refresh summary"],
    ["summary connection, read selected", { managed: true, mode: "summary" }, "read", "Update access"],
    ["read connection, read selected", { managed: true, mode: "read" }, "read", "Reconnect"],
    ["read connection, summary selected", { managed: true, mode: "read" }, "summary", "Update access"],
    ["edit connection, edit selected", { managed: true, mode: "edit" }, "edit", "Reconnect"],
    ["edit connection, read selected", { managed: true, mode: "edit" }, "read", "Update access"],
  ];
  it.each(cases)("%s", (_name, state, selected, label) => {
    expect(actionLabel(client({ client: "codex", ...state }), selected)).toBe(label);
  });
});

describe("listedClients", () => {
  it("puts detected or managed clients first and keeps the native order in each group", () => {
    const status: AssistantStatus = {
      node: true,
      clients: [
        client({ client: "codex" }),
        client({ client: "claude", managed: true }),
        client({ client: "cursor" }),
        client({ client: "gemini", detected: true }),
        client({ client: "claudeCode" }),
      ],
    };
    expect(listedClients(status).map((c) => c.client)).toEqual(["claude", "gemini", "codex", "cursor", "claudeCode"]);
    expect(listedClients(null)).toEqual([]);
  });
});

describe("connecting is possible", () => {
  const inStep: LedgerView = { file: { name: "Budget.csv" }, allowed: true, checked: true, busy: false, preview: null, problem: "" };
  it.each([
    ["in step", {}, true],
    ["no file", { file: null }, false],
    ["not allowed", { allowed: false }, false],
    ["not yet checked", { checked: false }, false],
    ["a check running", { busy: true }, false],
    ["a preview waiting", { preview: {} }, false],
    ["a problem shown", { problem: "Both copies changed." }, false],
  ])("the ledger is ready only when in step: %s", (_name, change, ready) => {
    expect(ledgerReady({ ...inStep, ...change })).toBe(ready);
  });

  it("needs Node.js, and the ledger for the read and edit modes", () => {
    const status = (node: boolean): AssistantStatus => ({ node, clients: [] });
    expect(canConnect(status(true), "summary", false)).toBe(true);
    expect(canConnect(status(true), "read", false)).toBe(false);
    expect(canConnect(status(true), "edit", true)).toBe(true);
    expect(canConnect(status(false), "summary", true)).toBe(false);
    expect(canConnect(null, "summary", true)).toBe(false);
  });
});

it("shows a rejection sentence as it is and anything else as the fixed sentence", () => {
  expect(failureSentence("The client settings changed. Close its settings window and try again.")).toBe(
    "The client settings changed. Close its settings window and try again.",
  );
  expect(failureSentence(new Error("x"))).toBe("Could not access the client settings. Try refreshing.");
});
