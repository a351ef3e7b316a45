// The category form is its own component; the dialog host shows it when it
// is part of the build and shows only its frame otherwise.
import type { Component } from "vue";

const found = import.meta.glob<Component>("../components/CategoryEditDialog.vue", { eager: true, import: "default" });

export function categoryDialog(): Component | null {
  return Object.values(found)[0] ?? null;
}
