// Text files that the user chose in a native dialog during this run.
import { invoke } from "./bridge";

/** Reads a whole UTF-8 text file. Only paths picked in a dialog are allowed. */
export function readTextFile(path: string): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path });
}

/** Replaces a text file with `text` (never leaves a truncated file behind). */
export async function writeTextFile(path: string, text: string): Promise<void> {
  await invoke<null>("plugin:fs|write_text_file", { path, text });
}
