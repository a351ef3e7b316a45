// Page scripts that the test runners and benches inject carry placeholders
// such as __CSV__; a runner fills them before the program reads the script.
import { readFileSync, writeFileSync } from "node:fs";

const placeholder = /__[A-Z][A-Z0-9_]*__/g;

/**
 * `text` with every occurrence of each placeholder replaced by its value
 * (taken literally). Throws when the text holds a placeholder without a
 * value, or a value is given for a placeholder the text does not hold.
 */
export function fillTemplate(text, values, name = "template") {
  const found = new Set(text.match(placeholder) ?? []);
  const unfilled = [...found].filter((p) => !Object.hasOwn(values, p));
  if (unfilled.length > 0) throw new Error(`${name}: no value for ${unfilled.join(", ")}`);
  const unused = Object.keys(values).filter((p) => !found.has(p));
  if (unused.length > 0) throw new Error(`${name}: no placeholder ${unused.join(", ")}`);
  return text.replace(placeholder, (p) => String(values[p]));
}

/** Reads the template at `from`, fills it (see fillTemplate) and writes it to `to`. */
export function writeFilledTemplate(from, values, to) {
  writeFileSync(to, fillTemplate(readFileSync(from, "utf8"), values, from));
}
