// The toolbar's storage indicator: the first row of the table that holds.

export interface StorageIndicatorState {
  demo: boolean;
  error: string;
  /** The linked CSV's link state, or null when none is linked. */
  file: unknown;
  problem: string;
  checked: boolean;
}

export function storageIndicatorLabel(s: StorageIndicatorState): string {
  if (s.demo) return "Example";
  if (s.error) return "Check storage";
  if (s.file && s.problem) return "Check CSV";
  if (s.file && s.checked) return "CSV linked";
  if (s.file) return "Saving CSV…";
  return "Local only";
}

export function storageIndicatorTitle(demo: boolean): string {
  return demo ? "Changes stay in this example only" : "Import or export your local data";
}
