// The window's font stacks, fitted to the fonts installed here. The style
// sheet's stacks name the system fonts of other platforms first; a family no
// installed font carries falls through to the next one, so leaving it out
// changes no glyph, but the web engine asks the font configuration for it
// again at every size and weight it lays out. The desktop shell hands the
// page the installed family names (`window.__quillmoorFontFamilies`); where
// there is no such list (a browser) the stacks stay as they are.

/** The stack variables the window style sets. */
export const fontStackProperties = ["--vt-font-sans", "--vt-font-mono"] as const;

// Families the engine resolves itself, whatever is installed.
const genericFamilies = new Set(["serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui", "math", "emoji"]);

/** Family names compare as the font configuration compares them: without case or blanks. */
export function familyKey(name: string): string {
  return name.toLowerCase().replace(/\s+/g, "");
}

/** The families of a CSS `font-family` value, each without its quotes; commas inside quotes stay. */
export function splitFontStack(stack: string): string[] {
  const out: string[] = [];
  let current = "";
  let quote = "";
  for (const ch of stack) {
    if (quote) {
      if (ch === quote) quote = "";
      else current += ch;
    } else if (ch === '"' || ch === "'") {
      quote = ch;
    } else if (ch === ",") {
      out.push(current.trim());
      current = "";
    } else {
      current += ch;
    }
  }
  out.push(current.trim());
  return out.filter((name) => name !== "");
}

/**
 * `stack` without the families `known` does not know (generic families are
 * always kept). Unchanged when nothing would be left out, or nothing kept.
 */
export function fitFontStack(stack: string, known: (family: string) => boolean): string {
  const families = splitFontStack(stack);
  const kept = families.filter((name) => genericFamilies.has(name.toLowerCase()) || known(name));
  if (kept.length === families.length || kept.length === 0) return stack;
  return kept.map((name) => (genericFamilies.has(name.toLowerCase()) ? name : JSON.stringify(name))).join(", ");
}

/** The installed family names the shell gave the page, or null outside the desktop window. */
export function installedFontFamilies(): readonly string[] | null {
  const list = (globalThis as { __quillmoorFontFamilies?: unknown }).__quillmoorFontFamilies;
  return Array.isArray(list) && list.every((name) => typeof name === "string") ? list : null;
}

/**
 * Sets the root's stacks, for the window style now in force, to those
 * families the page's own fonts or the installed fonts carry. Runs again after
 * every change of the window style: the overrides are removed first, so the
 * style sheet's stacks for the new style are the ones fitted.
 */
export function fitFontStacks(root: HTMLElement, installed: readonly string[] | null = installedFontFamilies()): void {
  if (installed === null || typeof getComputedStyle !== "function") return;
  const known = new Set(installed.map(familyKey));
  const fonts = root.ownerDocument.fonts as (FontFaceSet & Iterable<FontFace>) | undefined;
  if (fonts) for (const face of fonts) known.add(familyKey(splitFontStack(face.family)[0] ?? ""));
  for (const property of fontStackProperties) root.style.removeProperty(property);
  const style = getComputedStyle(root);
  for (const property of fontStackProperties) {
    const stack = style.getPropertyValue(property).trim();
    if (stack === "") continue;
    const fitted = fitFontStack(stack, (family) => known.has(familyKey(family)));
    if (fitted !== stack) root.style.setProperty(property, fitted);
  }
}
