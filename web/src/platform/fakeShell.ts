// Test double of the shell's bridge as the page sees it: every call is
// recorded and answered by `answer`, which may also send messages to the page
// the way the shell does.

export interface ShellCall {
  cmd: string;
  args: Record<string, unknown>;
}

const w = window as unknown as { webkit?: unknown };

/** Installs the double; gives the list the calls are recorded in. */
export function fakeShell(answer: (call: ShellCall) => unknown): ShellCall[] {
  const calls: ShellCall[] = [];
  w.webkit = {
    messageHandlers: {
      quillmoor: {
        postMessage: async (call: ShellCall) => {
          calls.push(call);
          return answer(call);
        },
      },
    },
  };
  return calls;
}

/** Takes the double away again. */
export function removeFakeShell(): void {
  delete w.webkit;
}
