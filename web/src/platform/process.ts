// Restarts the desktop program (after an update was installed).
import { invoke } from "./bridge";

export async function relaunch(): Promise<void> {
  await invoke<null>("plugin:process|restart", {});
}
