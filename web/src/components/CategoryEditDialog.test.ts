import { describe, expect, it } from "vitest";
import { mount } from "@vue/test-utils";
import type { Category } from "@core";
import CategoryEditDialog from "./CategoryEditDialog.vue";
import { useBudgetStore } from "../stores/budget";
import { useCategoryStore } from "../stores/category";
import { useWorkspaceStore } from "../stores/workspace";
import { useStoreTestContext } from "../stores/testSetup";

const ctx = useStoreTestContext("2025-03-10");

function mountDialog(request: { type: "category"; category?: Category; kind?: Category["type"] }) {
  useWorkspaceStore().open(request);
  return mount(CategoryEditDialog, { props: { request }, global: { plugins: [ctx.pinia] } });
}

describe("CategoryEditDialog", () => {
  it("keeps an edited category's icon, and offers deletion with the stored name", async () => {
    useBudgetStore().loadFromLocalStorage();
    const housing = useCategoryStore().getCategoryById("5")!;
    const wrapper = mountDialog({ type: "category", category: housing });
    await wrapper.find("input[type=text]").setValue("  Home  ");
    await wrapper.find("input[inputmode=decimal]").setValue("1200");
    await wrapper.find("form").trigger("submit");
    expect(useCategoryStore().getCategoryById("5")).toEqual({ ...housing, name: "Home", budgetLimit: 1200 });
    expect(useWorkspaceStore().message).toBe("Category updated");
    expect(useWorkspaceStore().modal).toBeNull();

    const again = mountDialog({ type: "category", category: useCategoryStore().getCategoryById("5")! });
    const del = again.findAll("button").find((b) => b.text() === "Delete")!;
    await del.trigger("click");
    const confirm = useWorkspaceStore().modal as { type: string; title: string; text: string; run(): void };
    expect(confirm).toMatchObject({ type: "confirm", title: "Delete category?", text: "Remove Home from this budget." });
    // Something started to use it meanwhile: the confirmation shows the refusal.
    useBudgetStore().addTransaction({ amount: 1, type: "expense", category: "5", description: "", date: "2025-03-01" });
    expect(() => confirm.run()).toThrow("Move the entries and schedules in this category before deleting it.");
  });

  it("starts a new savings category without a limit field", () => {
    useBudgetStore().loadFromLocalStorage();
    const wrapper = mountDialog({ type: "category", kind: "savings" });
    expect((wrapper.find("select").element as HTMLSelectElement).value).toBe("savings");
    expect(wrapper.find("input[inputmode=decimal]").exists()).toBe(false);
  });
});
