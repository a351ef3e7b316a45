// The one sentence of whatever a failed step threw: a bare string (the bridge
// rejects with one), an Error, or any object carrying a message (a rejection
// handed over from the shell's script handler).

/**
 * The sentence of `reason`. With a `fallback`, a reason that is no string and
 * carries no non-empty text as its message gives the fallback instead.
 */
export function failureText(reason: unknown, fallback?: string): string {
  if (typeof reason === "string") return reason;
  if (fallback !== undefined) {
    const message = (reason as { message?: unknown } | null | undefined)?.message;
    return typeof message === "string" && message !== "" ? message : fallback;
  }
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) return String((reason as { message: unknown }).message);
  return String(reason);
}
