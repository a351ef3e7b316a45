import { describe, expect, it } from "vitest";
import type { Mode } from "../../platform/assistants";
import { manualSetup, type ManualInput } from "./manual";

const linux = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15";
const setup = (input: Partial<ManualInput>) =>
  manualSetup({ mode: "summary", format: "toml", folder: "", csv: "", linkedName: null, userAgent: linux, ...input });

describe("the configuration texts", () => {
  const folder = '  /home/sam/My "AI" tools//  ';
  const csv = "/home/sam/Budget files/Q\\4.csv";

  it("writes the TOML entry as three lines without a final line feed", () => {
    expect(setup({ folder, format: "toml" }).text).toBe(
      '[mcp_servers.quillmoor]\ncommand = "node"\n' +
        'args = ["/home/sam/My \\"AI\\" tools/quillmoor-mcp.cjs","/home/sam/My \\"AI\\" tools/quillmoor-summary.json"]',
    );
  });

  it("writes the JSON entry with two-space indentation", () => {
    expect(setup({ folder, csv, mode: "read", format: "json" }).text).toBe(`{
  "mcpServers": {
    "quillmoor": {
      "command": "node",
      "args": [
        "/home/sam/My \\"AI\\" tools/quillmoor-mcp.cjs",
        "--ledger",
        "/home/sam/Budget files/Q\\\\4.csv"
      ]
    }
  }
}`);
  });

  it("writes the VS Code entry with its type first", () => {
    expect(setup({ folder, csv, mode: "edit", format: "vscode" }).text).toBe(`{
  "servers": {
    "quillmoor": {
      "type": "stdio",
      "command": "node",
      "args": [
        "/home/sam/My \\"AI\\" tools/quillmoor-mcp.cjs",
        "--ledger",
        "/home/sam/Budget files/Q\\\\4.csv",
        "--write"
      ]
    }
  }
}`);
  });
});

describe("the paths", () => {
  it("uses the example folder while none is typed, and keeps copying off", () => {
    const empty = setup({});
    expect(empty.args).toEqual(["/Users/YOUR_NAME/Downloads/quillmoor-mcp.cjs", "/Users/YOUR_NAME/Downloads/quillmoor-summary.json"]);
    expect(empty.copyable).toBe(false);
    expect(empty.warn).toBe(false);
    expect(setup({ userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64)" }).folder).toBe("C:\\Users\\YOUR_NAME\\Downloads");
  });

  it.each([
    ["/home/sam/ai", "/home/sam/ai/"],
    ["/home/sam/ai///", "/home/sam/ai/"],
    ["C:/Users/sam/ai/", "C:/Users/sam/ai/"],
    ["c:\\Users\\sam\\ai\\\\", "c:\\Users\\sam\\ai\\"],
    ["D:/mixed\\folder/", "D:/mixed\\folder\\"],
  ])("joins %s with exactly one separator", (folder, prefix) => {
    const s = setup({ folder });
    expect(s.prefix).toBe(prefix);
    expect(s.args[0]).toBe(`${prefix}quillmoor-mcp.cjs`);
    expect(s.copyable).toBe(true);
  });

  it.each(["home/sam", "./ai", "~/ai", "C:ai", "/home/sam\n/ai"])("refuses the folder %j and warns", (folder) => {
    const s = setup({ folder });
    expect(s.folderOk).toBe(false);
    expect(s.copyable).toBe(false);
    expect(s.warn).toBe(true);
  });

  it("takes the CSV from the folder and the linked name, or from the default name", () => {
    expect(setup({ mode: "read", folder: "/srv/ai" }).args).toEqual(["/srv/ai/quillmoor-mcp.cjs", "--ledger", "/srv/ai/Quillmoor.csv"]);
    expect(setup({ mode: "read", folder: "/srv/ai", linkedName: "Home.csv" }).csvPath).toBe("/srv/ai/Home.csv");
    // A typed path is used, while the field's placeholder still shows the default one.
    const typed = setup({ mode: "read", folder: "/srv/ai", csv: "/data/b.csv", linkedName: "Home.csv" });
    expect([typed.csvPath, typed.defaultCsvPath]).toEqual(["/data/b.csv", "/srv/ai/Home.csv"]);
  });

  const csvCases: Array<[string, boolean]> = [
    ["/data/Budget.csv", true],
    ["/data/BUDGET.CSV", true],
    ["C:\\data\\b.Csv", true],
    ["/data/Budget.txt", false],
    ["data/Budget.csv", false],
    ["/", false],
    ["/data/a.csv\n", true], // trimmed first
    ["/data/a\n.csv", false],
  ];
  it.each(csvCases)("checks the CSV path %j", (csv, ok) => {
    for (const mode of ["read", "edit"] as Mode[]) {
      const s = setup({ mode, folder: "/srv/ai", csv });
      expect(s.csvOk).toBe(ok);
      expect(s.copyable).toBe(ok);
      expect(s.warn).toBe(!ok);
    }
    expect(setup({ folder: "/srv/ai", csv }).copyable).toBe(true);
  });
});
