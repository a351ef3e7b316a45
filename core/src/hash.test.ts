import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { sha256Hex, sha256HexNow } from "./hash";

describe("sha256Hex and sha256HexNow", () => {
  // Reference values computed over the same bytes with a command-line tool.
  it.each([
    ["", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"],
    ["abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"],
    ["\ufeffa,b\r\n", "90d502c334f7b377f13cbea755bfd33b1cdc8a999c4f6b0d0451f5be0de886c1"],
    ["x\ud800", "5f350b94b4920d9b754a97c80041225f8d86f46f57886ec93ba109e432454d6a"],
  ])("fingerprints %j", async (text, hex) => {
    expect(await sha256Hex(text)).toBe(hex);
    expect(sha256HexNow(text)).toBe(hex);
  });

  it("agrees with the platform digest across block boundaries and non-ASCII text", () => {
    // 55, 56 and 64 bytes fall on each side of where the length moves to a second block.
    for (const length of [1, 55, 56, 63, 64, 65, 119, 120, 1000]) {
      for (const text of ["a".repeat(length), "é€😀".repeat(length).slice(0, length)]) {
        expect(sha256HexNow(text)).toBe(createHash("sha256").update(text, "utf8").digest("hex"));
      }
    }
  });
});
