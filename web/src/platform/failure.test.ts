import { describe, expect, it } from "vitest";
import { failureText } from "./failure";

describe("failureText", () => {
  it.each([
    ["a bare sentence", "Choose a category.", "Choose a category."],
    ["an Error", new Error("Enter a valid date."), "Enter a valid date."],
    ["an object carrying a message", { message: "PICK_CANCELLED" }, "PICK_CANCELLED"],
    ["anything else", 42, "42"],
  ])("reads %s", (_label, thrown, text) => {
    expect(failureText(thrown)).toBe(text);
  });

  it.each([
    ["a bare sentence", "Choose a file.", "Choose a file."],
    ["an Error", new Error("Enter a valid date."), "Enter a valid date."],
    ["an Error without a message", new Error(""), "Fallback."],
    ["a message that is no text", { message: 5 }, "Fallback."],
    ["nothing", null, "Fallback."],
  ])("with a fallback, reads %s", (_label, thrown, text) => {
    expect(failureText(thrown, "Fallback.")).toBe(text);
  });
});
