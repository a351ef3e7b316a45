import { describe, expect, it } from "vitest";
import { nextTick } from "vue";
import { applyAppearance, readAppearanceChoice, useAppearance, paletteLabels, modeLabels, type AppearanceHost } from "./appearance";

function fakeHost(stored: Record<string, string> = {}, dark = false) {
  const items = new Map(Object.entries(stored));
  const root = document.createElement("html");
  const listeners = new Set<() => void>();
  const query = {
    matches: dark,
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  };
  let failing = false;
  const host: AppearanceHost = {
    storage: () => ({
      getItem: (k: string) => {
        if (failing) throw new Error("denied");
        return items.get(k) ?? null;
      },
      setItem: (k: string, v: string) => {
        if (failing) throw new Error("denied");
        items.set(k, v);
      },
    }),
    root: () => root,
    darkQuery: () => query as never,
  };
  return {
    host,
    items,
    root,
    listeners,
    setDark(value: boolean) {
      query.matches = value;
      for (const l of listeners) l();
    },
    fail() {
      failing = true;
    },
  };
}

describe("appearance", () => {
  it("starts with the defaults on empty storage and writes them", () => {
    const f = fakeHost();
    const a = useAppearance(f.host);
    expect([a.chrome, a.palette, a.mode]).toEqual(["native-glass", "macos-system", "system"]);
    expect(Object.fromEntries(f.items)).toEqual({
      "quillmoor.chrome": "native-glass",
      "quillmoor.palette": "macos-system",
      "quillmoor.mode": "system",
    });
    expect(f.root.getAttribute("data-theme")).toBe("light");
  });

  it("reads only ids of its table; labels and unknown ids give the default", () => {
    const f = fakeHost({ "quillmoor.mode": "dark", "quillmoor.palette": "nord", "quillmoor.chrome": "glass" });
    expect(readAppearanceChoice("mode", modeLabels, "system", f.host)).toBe("system");
    expect(readAppearanceChoice("palette", paletteLabels, "macos-system", f.host)).toBe("nord");
    expect(readAppearanceChoice("palette", { ...paletteLabels }, "macos-system", fakeHost({ "quillmoor.palette": "constructor" }).host)).toBe("macos-system");
    f.fail();
    expect(readAppearanceChoice("palette", paletteLabels, "macos-system", f.host)).toBe("macos-system");
  });

  it("follows the device in system mode only, without a reload", async () => {
    const f = fakeHost({ "quillmoor.palette": "solarized" });
    const a = useAppearance(f.host);
    f.setDark(true);
    expect(f.root.getAttribute("data-theme")).toBe("obsidian");
    a.mode = "light";
    await nextTick();
    expect(f.root.getAttribute("data-theme")).toBe("light");
    f.setDark(false);
    f.setDark(true);
    expect(f.root.getAttribute("data-theme")).toBe("light");
    a.mode = "obsidian";
    await nextTick();
    f.setDark(false);
    expect(f.root.getAttribute("data-theme")).toBe("obsidian");
    expect(f.items.get("quillmoor.mode")).toBe("obsidian");
    expect(f.root.getAttribute("data-palette")).toBe("solarized");
    a.dispose();
    expect(f.listeners.size).toBe(0);
  });

  it("applies even when storage refuses writes", () => {
    const f = fakeHost();
    f.fail();
    expect(() => applyAppearance("squared", "gruvbox", "obsidian", false, f.host)).not.toThrow();
    expect(f.root.getAttribute("data-chrome")).toBe("squared");
    expect(f.root.getAttribute("data-palette")).toBe("gruvbox");
    expect(f.root.getAttribute("data-theme")).toBe("obsidian");
  });
});
