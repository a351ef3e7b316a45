// The Personal AI page in Chromium, presented as the desktop window through
// a scripted bridge: the connector's status, connect and disconnect, the
// summary's copy and save, and the manual setup's saving of the server script.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { bridgeCalls, distDir, scriptCommand, type BridgeDouble, type Page } from "./harness";
import { useHarness } from "./useHarness";

const now = "2025-03-10T10:00:00-04:00";
const h = useHarness();

type Row = { client: string; detected?: boolean; managed?: boolean; blocked?: boolean; mode?: string | null; issue?: string | null };
const status = (node: boolean, rows: Row[]) => ({
  node,
  clients: rows.map((r) => ({ detected: false, managed: false, blocked: false, mode: null, issue: null, ...r })),
});
const allFive = (over: Record<string, Partial<Row>> = {}) =>
  ["codex", "claude", "cursor", "gemini", "claudeCode"].map((client) => ({ client, ...over[client] }));

const refreshIssue = "Refresh this setup to use the current connector.";
const mixed = status(
  true,
  allFive({
    claude: { managed: true, issue: refreshIssue },
    cursor: { detected: true, managed: true, mode: "read" },
    gemini: { detected: true },
    claudeCode: { detected: true, blocked: true, issue: "An existing Quillmoor entry was customized. Its settings were left untouched." },
  }),
);

/** The page over the example budget, whose month has posted entries. */
async function openPage(commands: BridgeDouble["commands"]): Promise<Page> {
  const { page } = await h.open("/connect", { now, query: "open=example", bridge: { commands } });
  await page.waitForSelector(".assistant-setup");
  return page;
}

const setup = (page: Page) => page.locator(".assistant-setup");
const rows = (page: Page) => page.locator(".client-row");
const action = (page: Page, name: string) => page.getByRole("button", { name, exact: true });

/** The connector's commands the page called, in order (the frame's own calls left out). */
async function connectorCalls(page: Page) {
  return (await bridgeCalls(page)).filter((c) => c.cmd.startsWith("assistant_"));
}

async function settled(page: Page): Promise<void> {
  await page.waitForFunction(() => !document.body.textContent?.includes("Checking local apps…") && !document.body.textContent?.includes("Working…"));
}

describe("assistant status", () => {
  it("lists present clients first, with their state, issue and action", async () => {
    const page = await openPage({ assistant_status: { ok: mixed } });
    await settled(page);
    expect(await rows(page).evaluateAll((els) => els.map((e) => e.getAttribute("data-client")))).toEqual([
      "claude",
      "cursor",
      "gemini",
      "claudeCode",
      "codex",
    ]);
    const text = async (client: string) => (await page.locator(`.client-row[data-client=${client}]`).innerText()).replace(/\s+/g, " ").trim();
    expect(await text("claude")).toBe(`Claude Desktop Check setup Disconnect Update access ${refreshIssue}`);
    expect(await text("cursor")).toBe("Grok Build / Cursor Configured · Read full budget Disconnect Update access");
    expect(await text("gemini")).toBe("Gemini CLI Available Connect");
    expect(await text("codex")).toBe("ChatGPT desktop / Codex Not detected Connect");

    expect(await action(page, "Connect · Gemini CLI").isEnabled()).toBe(true);
    expect(await action(page, "Connect · Gemini CLI").getAttribute("class")).toContain("primary");
    expect(await action(page, "Update access · Claude Desktop").isEnabled()).toBe(true);
    expect(await action(page, "Connect · Claude Code").isDisabled()).toBe(true);
    expect(await action(page, "Connect · ChatGPT desktop / Codex").isDisabled()).toBe(true);
    expect(await page.locator(".node-note").count()).toBe(0);
    expect((await connectorCalls(page)).map((c) => c.cmd)).toEqual(["assistant_status"]);
  });

  it("without Node.js offers the download and only disconnection", async () => {
    const page = await openPage({ assistant_status: { ok: status(false, mixed.clients) } });
    await settled(page);
    await expect(page.locator(".node-note").innerText()).resolves.toContain(
      "Install Node.js 22 or newer in its default location, then refresh apps.",
    );
    for (const name of ["Connect · Gemini CLI", "Update access · Claude Desktop", "Update access · Grok Build / Cursor"])
      expect(await action(page, name).isDisabled(), name).toBe(true);
    expect(await action(page, "Disconnect Claude Desktop").isEnabled()).toBe(true);
    await page.getByRole("button", { name: "Get Node.js" }).click();
    await page.waitForFunction(() => (window as any).__bridgeCalls.some((c: any) => c.cmd === "plugin:opener|open_url"));
    expect((await bridgeCalls(page)).find((c) => c.cmd === "plugin:opener|open_url")?.args).toEqual({ url: "https://nodejs.org/en/download" });
  });

  it("shows a failed read's sentence and no list; Refresh apps reads again", async () => {
    const page = await openPage({ assistant_status: { fail: "Could not find your home folder." } });
    await page.getByRole("alert").waitFor();
    expect(await setup(page).getByRole("alert").innerText()).toBe("Could not find your home folder.");
    expect(await rows(page).count()).toBe(0);
    await scriptCommand(page, "assistant_status", { ok: mixed, delayMs: 300 });
    await page.getByRole("button", { name: "Refresh apps" }).click();
    await page.getByText("Checking local apps…").waitFor();
    expect(await page.getByRole("button", { name: "Refresh apps" }).isDisabled()).toBe(true);
    expect(await setup(page).getByRole("alert").count()).toBe(0);
    await settled(page);
    expect(await rows(page).count()).toBe(5);
  });
});

describe("connect and disconnect", () => {
  it("sends the current snapshot text with a summary connection and tells what to do next", async () => {
    const page = await openPage({ assistant_status: { ok: mixed }, assistant_connect: { ok: true, delayMs: 200 } });
    await settled(page);
    await page.getByLabel("Include category names").check();
    const connect = action(page, "Connect · Gemini CLI");
    await connect.click();
    await connect.click({ force: true }).catch(() => undefined);
    await page.getByText("Working…").waitFor();
    await settled(page);
    expect(await setup(page).getByRole("status").innerText()).toBe(
      "Restart Gemini CLI and approve Quillmoor if asked. Try “Review my budget for this month.”",
    );
    const calls = await connectorCalls(page);
    expect(calls.map((c) => c.cmd)).toEqual(["assistant_status", "assistant_connect", "assistant_status"]);
    const args = calls[1]!.args as { client: string; mode: string; snapshot: string };
    expect([args.client, args.mode]).toEqual(["gemini", "summary"]);
    const preview = await page.getByLabel("Message for your assistant").textContent();
    expect(preview?.endsWith(`\n\n${args.snapshot}`)).toBe(true);
    expect(JSON.parse(args.snapshot).spending[0]).toEqual({ category: "Housing", amount: 1650 });
  });

  it("shows nothing when the confirmation is declined", async () => {
    const page = await openPage({ assistant_status: { ok: mixed }, assistant_connect: { ok: false } });
    await settled(page);
    await action(page, "Connect · Gemini CLI").click();
    await page.waitForFunction(() => (window as any).__bridgeCalls.filter((c: any) => c.cmd.startsWith("assistant_")).length === 3);
    await settled(page);
    expect(await setup(page).getByRole("status").count()).toBe(0);
    expect(await setup(page).getByRole("alert").count()).toBe(0);
  });

  it.each([
    ["connect", "Connect · Gemini CLI", "assistant_connect", "The client settings changed. Close its settings window and try again."],
    ["disconnect", "Disconnect Grok Build / Cursor", "assistant_disconnect", "Could not save the connector. Check folder permissions and available space."],
  ])("a failed %s shows the command's sentence and reads the status again", async (_name, button, cmd, sentence) => {
    const page = await openPage({ assistant_status: { ok: mixed }, [cmd]: { fail: sentence } });
    await settled(page);
    await scriptCommand(page, "assistant_status", { fail: "Could not find your home folder." });
    await action(page, button).click();
    await setup(page).getByRole("alert").waitFor();
    await settled(page);
    expect(await setup(page).getByRole("alert").innerText()).toBe(sentence);
    expect((await connectorCalls(page)).map((c) => c.cmd)).toEqual(["assistant_status", cmd, "assistant_status"]);
    expect(await rows(page).count()).toBe(0);
  });

  it("after a disconnection whose status read fails, asks for a refresh", async () => {
    const page = await openPage({ assistant_status: { ok: mixed }, assistant_disconnect: { ok: null } });
    await settled(page);
    await scriptCommand(page, "assistant_status", { fail: "Could not find your home folder." });
    await action(page, "Disconnect Claude Desktop").click();
    await setup(page).getByRole("alert").waitFor();
    expect(await setup(page).getByRole("alert").innerText()).toBe("Refresh apps to check the current setup.");
    expect(await setup(page).getByRole("status").innerText()).toBe(
      "Disconnected Claude Desktop. Restart the client to clear old tools.",
    );
    expect((await connectorCalls(page))[1]).toEqual({ cmd: "assistant_disconnect", args: { client: "claude" } });
  });

  it("offers the read and edit modes only while the linked CSV is in step", async () => {
    const page = await openPage({ assistant_status: { ok: mixed } });
    await settled(page);
    for (const option of ["Read my full linked budget", "Read and edit my linked budget"]) {
      await page.getByLabel("Access for this connection").selectOption({ label: option });
      expect(await setup(page).locator(".mode-note").innerText()).toBe(
        "First link and check your personal budget CSV in Import & export. Resolve any pending changes there.",
      );
      const enabled = await setup(page).locator(".client-actions .button:not([disabled])").count();
      expect(enabled, option).toBe(0);
    }
    await page.getByLabel("Access for this connection").selectOption({ label: "Read the saved summary only" });
    expect(await setup(page).locator(".client-actions .button:not([disabled])").count()).toBe(3);
    await page.getByLabel("Access for this connection").selectOption({ label: "Read my full linked budget" });
    await setup(page).getByRole("link", { name: "Import & export" }).click();
    await page.waitForFunction(() => location.hash === "#/data");
  });
});

describe("summary and manual setup", () => {
  it("copies the prompt, and shows the blocked-clipboard sentence when writing fails", async () => {
    const context = await h.newContext({ now, bridge: { commands: { assistant_status: { ok: mixed } } } });
    await context.addInitScript(() => {
      Object.defineProperty(navigator, "clipboard", {
        value: {
          writeText: (text: string) => {
            (window as any).__copied = text;
            return (window as any).__blockClipboard ? Promise.reject(new DOMException("denied", "NotAllowedError")) : Promise.resolve();
          },
        },
      });
    });
    const page = await context.newPage();
    await page.goto(`${h.baseUrl}?open=example#/connect`);
    await page.waitForSelector(".summary-share");
    await page.evaluate(() => ((window as any).__blockClipboard = true));
    await page.getByRole("button", { name: "Copy prompt" }).click();
    await page.locator(".summary-problem").waitFor();
    expect(await page.locator(".summary-problem").innerText()).toBe("Clipboard access is blocked. Open the preview and copy the text.");

    await page.evaluate(() => ((window as any).__blockClipboard = false));
    await page.getByRole("button", { name: "Copy prompt" }).click();
    await page.getByText("Copied to clipboard").waitFor();
    expect(await page.locator(".summary-problem").count()).toBe(0);
    const copied = await page.evaluate(() => (window as any).__copied as string);
    expect(copied.startsWith("Review these posted budget totals.")).toBe(true);
    expect(copied).toContain('"category": "Category 1"');
    await context.close();
  });

  it("shows the posted totals, saves the snapshot and the server script byte for byte, and refuses the page served in its place", async () => {
    const page = await openPage({
      assistant_status: { ok: mixed },
      "plugin:dialog|save": { ok: "/home/sam/ai/quillmoor-mcp.cjs" },
    });
    const totals = (await page.locator(".summary-totals").innerText()).replace(/\s+/g, " ").trim();
    expect(totals).toBe("Posted totals · March 2025 Income $3,324.50 Spent $2,192.07 Set aside $350.00 Available $782.43");
    await page.getByLabel("Include six months of totals").check();
    await page.getByRole("button", { name: "Save snapshot" }).click();
    await page.waitForFunction(() => (window as any).__bridgeCalls.some((c: any) => c.cmd === "plugin:fs|write_text_file"));
    const snapshotSave = (await bridgeCalls(page)).filter((c) => c.cmd.startsWith("plugin:dialog") || c.cmd.startsWith("plugin:fs"));
    expect(snapshotSave[0]?.args).toEqual({ options: { defaultPath: "quillmoor-summary.json", filters: [{ name: "Quillmoor", extensions: ["json"] }] } });
    const snapshotText = (snapshotSave[1]?.args as { text: string }).text;
    expect(JSON.parse(snapshotText).history).toHaveLength(6);
    expect(snapshotText).toBe(JSON.stringify(JSON.parse(snapshotText), null, 2));
    await page.evaluate(() => ((window as any).__bridgeCalls.length = 0));

    await page.getByText("Advanced setup · local MCP").click();
    await page.getByRole("button", { name: "Save MCP connector" }).click();
    await page.waitForFunction(() => (window as any).__bridgeCalls.some((c: any) => c.cmd === "plugin:fs|write_text_file"));
    const calls = await bridgeCalls(page);
    expect(calls.find((c) => c.cmd === "plugin:dialog|save")?.args).toEqual({
      options: { defaultPath: "quillmoor-mcp.cjs", filters: [{ name: "Quillmoor", extensions: ["cjs"] }] },
    });
    const written = calls.find((c) => c.cmd === "plugin:fs|write_text_file")?.args as { path: string; text: string };
    expect(written.path).toBe("/home/sam/ai/quillmoor-mcp.cjs");
    expect(written.text).toBe(readFileSync(join(distDir, "quillmoor-mcp.cjs"), "utf8"));

    await page.route("**/quillmoor-mcp.cjs", (route) => route.fulfill({ status: 200, contentType: "text/html", body: "<!doctype html>" }));
    await page.getByRole("button", { name: "Save MCP connector" }).click();
    await page.locator(".summary-problem").waitFor();
    expect(await page.locator(".summary-problem").innerText()).toBe("Could not load the connector.");
  });
});
