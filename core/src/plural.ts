// The word for a count in the page's texts, beside the money and date labels:
// "1 item", "2 items", "0 items".

/** `one` for a count of exactly 1, else `many`. */
export function plural(count: number, one: string, many: string): string {
  return count === 1 ? one : many;
}
