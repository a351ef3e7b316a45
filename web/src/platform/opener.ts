// Opens web addresses in the system's browser, within the shell's allowed list.
import { invoke } from "./bridge";

export async function openUrl(url: string): Promise<void> {
  await invoke<null>("plugin:opener|open_url", { url });
}
