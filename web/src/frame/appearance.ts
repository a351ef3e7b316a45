// The device's appearance: window style (chrome), palette and light/dark
// mode. Each choice is kept in local storage under "quillmoor.<name>" and
// applied as an attribute of the document element, to which the style
// sheet's tokens respond.

import { reactive, watch, type InjectionKey } from "vue";
import { fitFontStacks } from "./fontStacks";

export const chromeLabels = {
  "native-glass": "Native Glass",
  rounded: "Rounded",
  squared: "Squared",
} as const;

export const paletteLabels = {
  "macos-system": "System blue",
  "swiss-mineral": "Swiss Mineral",
  catppuccin: "Catppuccin",
  nord: "Nord",
  "material-sage": "Material Sage",
  "tokyo-night": "Tokyo Night",
  solarized: "Solarized",
  gruvbox: "Gruvbox",
} as const;

export const modeLabels = {
  system: "Follow device",
  light: "Light",
  obsidian: "Dark",
} as const;

export type Chrome = keyof typeof chromeLabels;
export type Palette = keyof typeof paletteLabels;
export type Mode = keyof typeof modeLabels;

export interface Appearance {
  chrome: Chrome;
  palette: Palette;
  mode: Mode;
  dispose(): void;
}

/** The key under which the frame provides the appearance to its descendants. */
export const themeKey = "theme" as unknown as InjectionKey<Appearance>;

/** The minimal storage and media-query surface the appearance needs. */
export interface AppearanceHost {
  storage(): Pick<Storage, "getItem" | "setItem"> | null;
  root(): HTMLElement | null;
  darkQuery(): Pick<MediaQueryList, "matches" | "addEventListener" | "removeEventListener"> | null;
}

export const browserHost: AppearanceHost = {
  storage: () => globalThis.localStorage ?? null,
  root: () => (typeof document === "undefined" ? null : document.documentElement),
  darkQuery: () =>
    typeof globalThis.matchMedia === "function" ? globalThis.matchMedia("(prefers-color-scheme: dark)") : null,
};

const prefix = "quillmoor.";

/**
 * The stored id for `name` when it is one of `labels`' ids; otherwise, and on
 * any storage failure, `fallback`.
 */
export function readAppearanceChoice<T extends string>(
  name: string,
  labels: Record<T, string>,
  fallback: T,
  host: AppearanceHost = browserHost,
): T {
  try {
    const value = host.storage()?.getItem(prefix + name);
    if (value != null && Object.prototype.hasOwnProperty.call(labels, value)) return value as T;
  } catch {
    // storage unavailable: the default applies
  }
  return fallback;
}

/**
 * Sets the three document attributes (and fits the window style's font
 * stacks to the installed fonts), then stores the three choices.
 */
export function applyAppearance(
  chrome: Chrome,
  palette: Palette,
  mode: Mode,
  systemDark: boolean,
  host: AppearanceHost = browserHost,
): void {
  const root = host.root();
  const dark = mode === "system" ? systemDark : mode === "obsidian";
  if (root) {
    root.setAttribute("data-chrome", chrome);
    root.setAttribute("data-palette", palette);
    root.setAttribute("data-theme", dark ? "obsidian" : "light");
    fitFontStacks(root);
  }
  try {
    const storage = host.storage();
    storage?.setItem(prefix + "chrome", chrome);
    storage?.setItem(prefix + "palette", palette);
    storage?.setItem(prefix + "mode", mode);
  } catch {
    // full or refused storage: the choice holds for this page only
  }
}

/** Creates the appearance, applies it now and after every change. */
export function useAppearance(host: AppearanceHost = browserHost): Appearance {
  const query = host.darkQuery();
  const state = reactive({
    chrome: readAppearanceChoice<Chrome>("chrome", chromeLabels, "native-glass", host),
    palette: readAppearanceChoice<Palette>("palette", paletteLabels, "macos-system", host),
    mode: readAppearanceChoice<Mode>("mode", modeLabels, "system", host),
    dispose: () => {},
  }) as Appearance;

  const apply = () => applyAppearance(state.chrome, state.palette, state.mode, query?.matches ?? false, host);
  const stopWatch = watch(() => [state.chrome, state.palette, state.mode], apply, { immediate: true, flush: "sync" });
  const onMedia = () => apply();
  query?.addEventListener("change", onMedia);
  state.dispose = () => {
    stopWatch();
    query?.removeEventListener("change", onMedia);
  };
  return state;
}
