// The Connect page's copy and save actions. Their failures go to one problem
// line, shown in the summary panel, whichever panel started them.
import { ref } from "vue";
import { useWorkspaceStore } from "../../stores/workspace";
import { failureText } from "../../platform/failure";
import { saveFile } from "../../platform/files";
import { scriptFileName } from "./manual";
import { summaryFileName } from "./summary";

export const clipboardBlocked = "Clipboard access is blocked. Open the preview and copy the text.";
export const connectorMissing = "Could not load the connector.";

/**
 * The assistant server script from the page's own files. A missing file is
 * answered with the page itself, so an HTML answer counts as missing.
 */
export async function fetchConnectorScript(): Promise<string> {
  const response = await fetch(`./${scriptFileName}`);
  if (!response.ok || (response.headers.get("Content-Type") ?? "").includes("text/html")) throw new Error(connectorMissing);
  return response.text();
}

export function useShareActions() {
  const workspace = useWorkspaceStore();
  const problem = ref("");

  async function copy(text: string): Promise<void> {
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      problem.value = clipboardBlocked;
      return;
    }
    problem.value = "";
    workspace.toast("Copied to clipboard");
  }

  async function save(run: () => Promise<unknown>): Promise<void> {
    problem.value = "";
    try {
      await run();
    } catch (error) {
      problem.value = failureText(error);
    }
  }

  const saveSnapshot = (text: string) => save(() => saveFile(text, summaryFileName, "application/json"));
  const saveConnector = () =>
    save(async () => saveFile(await fetchConnectorScript(), scriptFileName, "application/javascript"));

  return { problem, copy, saveSnapshot, saveConnector };
}

export type ShareActions = ReturnType<typeof useShareActions>;
