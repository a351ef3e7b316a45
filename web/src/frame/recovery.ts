// The frame's "Download original": the raw stored budget (or the earlier
// layout's keys) saved as a file, never touched otherwise.
import { recoveryText } from "../platform/storage";
import { saveFile } from "../platform/files";

export const recoveryFileName = "quillmoor-recovery.json";
export const recoveryFailedMessage = "Unable to read or download recovery data. Check site storage permissions.";

export async function downloadRecoveryData(
  toast: (text: string) => void,
  read: () => string = () => recoveryText(),
  save: (text: string, name: string, type: string) => Promise<boolean> = saveFile,
): Promise<void> {
  try {
    await save(read(), recoveryFileName, "application/json");
  } catch {
    toast(recoveryFailedMessage);
  }
}
