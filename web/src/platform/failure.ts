// The one sentence of whatever a failed step threw: a bare string (the bridge
// rejects with one), an Error, or any object carrying a message (a rejection
// handed over from the shell's script handler).

export function failureText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) return String((reason as { message: unknown }).message);
  return String(reason);
}
