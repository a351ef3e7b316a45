// The page's client of the shell's updater: check the release feed with a
// time limit, then download and install a checked release. The shell holds
// the checked release under a resource id until `close` releases it.
import { channel, invoke } from "./bridge";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

interface CheckedRelease {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string;
  rawJson: unknown;
}

export interface Update extends CheckedRelease {
  /** Downloads, verifies and installs it; fails with the updater's sentence. */
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
  /** Releases the shell's copy; afterwards the update cannot be installed. */
  close(): Promise<void>;
}

/** A newer signed release for this system, or null when there is none. */
export async function check(options: { timeout?: number } = {}): Promise<Update | null> {
  const found = await invoke<CheckedRelease | null>("plugin:updater|check", { timeout: options.timeout });
  if (!found) return null;
  return {
    ...found,
    async downloadAndInstall(onEvent) {
      const events = onEvent ? channel<DownloadEvent>(onEvent) : undefined;
      try {
        await invoke<null>("plugin:updater|download_and_install", { rid: found.rid, onEvent: events?.id });
      } finally {
        events?.close();
      }
    },
    async close() {
      await invoke<null>("plugin:resources|close", { rid: found.rid });
    },
  };
}
