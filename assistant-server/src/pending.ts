// Stand-in for shared code that has not been built into the server yet.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export function pending(..._args: unknown[]): any {
  throw new Error("not available");
}
