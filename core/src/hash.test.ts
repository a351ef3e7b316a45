import { describe, expect, it } from "vitest";
import { sha256Hex } from "./hash";

describe("sha256Hex", () => {
  // Reference values computed over the same bytes with a command-line tool.
  it.each([
    ["", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"],
    ["abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"],
    ["\ufeffa,b\r\n", "90d502c334f7b377f13cbea755bfd33b1cdc8a999c4f6b0d0451f5be0de886c1"],
    ["x\ud800", "5f350b94b4920d9b754a97c80041225f8d86f46f57886ec93ba109e432454d6a"],
  ])("fingerprints %j", async (text, hex) => {
    expect(await sha256Hex(text)).toBe(hex);
  });
});
