// The manual setup's configuration text: the server entry for a client's
// settings file, built from the paths the owner types. Nothing here touches a
// file; the text is only shown and copied.
import type { Mode } from "../../platform/assistants";
import { summaryFileName } from "./summary";

export type ConfigFormat = "json" | "toml" | "vscode";

export const scriptFileName = "quillmoor-mcp.cjs";
export const defaultCsvName = "Quillmoor.csv";

export interface ManualInput {
  mode: Mode;
  format: ConfigFormat;
  folder: string;
  csv: string;
  /** The linked file's name, when a CSV is linked. */
  linkedName: string | null;
  userAgent: string;
}

export interface ManualSetup {
  folderOk: boolean;
  /** The folder the file names are joined to (the example folder when none is typed). */
  folder: string;
  prefix: string;
  /** The CSV path used when none is typed: the linked file's name (or the default name) in the folder. */
  defaultCsvPath: string;
  csvPath: string;
  csvOk: boolean;
  args: string[];
  text: string;
  /** The typed paths can be copied as they stand. */
  copyable: boolean;
  /** The paths typed so far are not full paths: the note under the fields warns. */
  warn: boolean;
}

const fullPathStart = /^(?:\/|[A-Za-z]:[/\\])/;
const lineBreak = /[\r\n]/;

function isFullPath(text: string): boolean {
  return fullPathStart.test(text) && !lineBreak.test(text);
}

export function exampleFolder(userAgent: string): string {
  return userAgent.includes("Windows") ? "C:\\Users\\YOUR_NAME\\Downloads" : "/Users/YOUR_NAME/Downloads";
}

function csvPathOk(path: string): boolean {
  const start = fullPathStart.exec(path);
  return !!start && path.length > start[0].length && /\.csv$/i.test(path) && !lineBreak.test(path);
}

export function configurationText(format: ConfigFormat, args: string[]): string {
  if (format === "toml") return ["[mcp_servers.quillmoor]", 'command = "node"', `args = ${JSON.stringify(args)}`].join("\n");
  const entry = format === "vscode" ? { type: "stdio", command: "node", args } : { command: "node", args };
  const root = format === "vscode" ? { servers: { quillmoor: entry } } : { mcpServers: { quillmoor: entry } };
  return JSON.stringify(root, null, 2);
}

export function manualSetup(input: ManualInput): ManualSetup {
  const typed = input.folder.trim();
  const folderOk = typed !== "" && isFullPath(typed);
  const folder = typed.replace(/[/\\]+$/, "") || exampleFolder(input.userAgent);
  const prefix = folder + (folder.includes("\\") ? "\\" : "/");
  const defaultCsvPath = prefix + (input.linkedName ?? defaultCsvName);
  const csvPath = input.csv.trim() || defaultCsvPath;
  const csvOk = csvPathOk(csvPath);
  const ledger = input.mode !== "summary";
  const args = [prefix + scriptFileName];
  if (ledger) args.push("--ledger", csvPath);
  else args.push(prefix + summaryFileName);
  if (input.mode === "edit") args.push("--write");
  return {
    folderOk,
    folder,
    prefix,
    defaultCsvPath,
    csvPath,
    csvOk,
    args,
    text: configurationText(input.format, args),
    copyable: folderOk && (!ledger || csvOk),
    warn: (typed !== "" && !folderOk) || (ledger && !csvOk),
  };
}
