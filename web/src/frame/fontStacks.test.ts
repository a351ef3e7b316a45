import { afterEach, describe, expect, it } from "vitest";
import { familyKey, fitFontStack, fitFontStacks, splitFontStack } from "./fontStacks";

const glass = '-apple-system, BlinkMacSystemFont, "SF Pro Display", "Geist", sans-serif';
const glassMono = '"SF Mono", ui-monospace, "Geist Mono", monospace';

describe("fitting a font stack to the installed families", () => {
  it.each([
    ["nothing of the system's own installed", glass, ["Geist"], '"Geist", sans-serif'],
    ["an installed family stays where it stood", glass, ["Geist", "SF Pro Display"], '"SF Pro Display", "Geist", sans-serif'],
    ["names compare without case or blanks", glass, ["Geist", "sfpro display"], '"SF Pro Display", "Geist", sans-serif'],
    ["the monospace stack", glassMono, ["Geist Mono"], '"Geist Mono", monospace'],
    ["nothing to leave out: the text itself", '"Geist", sans-serif', ["Geist"], '"Geist", sans-serif'],
    ["nothing would be left: unchanged", '"Nowhere One", Nowhere2', [], '"Nowhere One", Nowhere2'],
    ["a quoted name with a comma", '"Odd, Name", Gone, serif', ["Odd, Name"], '"Odd, Name", serif'],
  ])("%s", (_, stack, known, expected) => {
    const keys = new Set(known.map(familyKey));
    expect(fitFontStack(stack, (family) => keys.has(familyKey(family)))).toBe(expected);
  });

  it("splits a stack on the commas outside quotes", () => {
    expect(splitFontStack(` 'A, B' , "C" ,D E,`)).toEqual(["A, B", "C", "D E"]);
  });
});

describe("the root's stacks", () => {
  const sheet = document.createElement("style");
  sheet.textContent = `:root { --vt-font-sans: ${glass}; --vt-font-mono: ${glassMono}; }
    :root[data-chrome="squared"] { --vt-font-sans: "Geist", -apple-system, sans-serif; }`;
  document.head.append(sheet);
  const root = document.documentElement;
  const sans = () => getComputedStyle(root).getPropertyValue("--vt-font-sans").trim();

  afterEach(() => {
    root.removeAttribute("data-chrome");
    root.style.removeProperty("--vt-font-sans");
    root.style.removeProperty("--vt-font-mono");
  });

  it("fits the stacks of the window style in force, again after it changes", () => {
    fitFontStacks(root, ["Geist", "Geist Mono", "DejaVu Sans"]);
    expect(sans()).toBe('"Geist", sans-serif');
    expect(getComputedStyle(root).getPropertyValue("--vt-font-mono").trim()).toBe('"Geist Mono", monospace');
    root.setAttribute("data-chrome", "squared");
    fitFontStacks(root, ["Geist"]);
    expect(sans()).toBe('"Geist", sans-serif');
    root.removeAttribute("data-chrome");
    fitFontStacks(root, ["Geist", "SF Pro Display"]);
    expect(sans()).toBe('"SF Pro Display", "Geist", sans-serif');
  });

  it("leaves the style sheet's stacks alone without the shell's list", () => {
    fitFontStacks(root, null);
    fitFontStacks(root);
    expect(root.style.getPropertyValue("--vt-font-sans")).toBe("");
    expect(sans()).toBe(glass);
  });
});
