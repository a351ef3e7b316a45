// Build step: the page's text fonts are asked for in the document's head, so
// they load while the scripts run. Left to the style sheet, a font is only
// requested once the first layout needs it, and the page is laid out a second
// time when it arrives.
import type { HtmlTagDescriptor, Plugin } from "vite";

export function preloadFonts(): Plugin {
  return {
    name: "quillmoor-preload-fonts",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, context): HtmlTagDescriptor[] {
        const fonts = Object.keys(context.bundle ?? {})
          .filter((file) => file.endsWith(".woff2"))
          .sort();
        return fonts.map((file) => ({
          tag: "link",
          attrs: { rel: "preload", href: `./${file}`, as: "font", type: "font/woff2", crossorigin: true },
          injectTo: "head",
        }));
      },
    },
  };
}
