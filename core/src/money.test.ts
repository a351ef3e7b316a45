import { describe, expect, it } from "vitest";
import {
  MoneyRangeError,
  addAmounts,
  formatMoney,
  fromCents,
  parseAmount,
  subtractAmounts,
  sumAmounts,
  toCents,
} from "./money";

describe("toCents", () => {
  it.each([
    [1.005, 101],
    [1.255, 126],
    [0.29, 29],
    [-2.345, -235],
    [-0.005, -1],
    [0.004, 0],
    [1e-7, 0],
    [90071992547409.9, 9_007_199_254_740_990],
    [123.45, 12_345],
  ])("%s gives %s cents", (amount, cents) => {
    expect(toCents(amount)).toBe(cents);
  });

  it("never returns negative zero", () => {
    expect(Object.is(toCents(-0.004), 0)).toBe(true);
    expect(Object.is(toCents(-0), 0)).toBe(true);
  });

  it.each([
    [NaN, "Enter a finite amount."],
    [Infinity, "Enter a finite amount."],
    [-Infinity, "Enter a finite amount."],
    [1e21, "Amount is too large."],
    [90071992547409.92, "Amount is too large."],
  ])("%s fails with %s", (amount, message) => {
    expect(() => toCents(amount)).toThrow(MoneyRangeError);
    expect(() => toCents(amount)).toThrow(message);
  });
});

describe("toCents against the decimal shift of the shortest text", () => {
  // The definition itself, written out plainly: shift the shortest decimal
  // text two places, round halves upward on the magnitude, keep the sign.
  const shifted = (amount: number): number => {
    const [mantissa, exponent = "0"] = String(Math.abs(amount)).split("e");
    const cents = Math.round(Number(`${mantissa}e${Number(exponent) + 2}`));
    return cents === 0 ? 0 : amount < 0 ? -cents : cents;
  };

  it("agrees for whole cents, sub-cent amounts and halves of every size", () => {
    let seed = 7;
    const random = () => {
      seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
      return seed / 2_147_483_648;
    };
    const amounts: number[] = [0.1 + 0.2, 1.005, 1.255, 2.675, 8.345, 1e-7, 5e-324, 9_999_999_999_999.99, 1e13, 12_345_678_901_234.5];
    for (let i = 0; i < 20_000; i += 1) {
      const scale = 10 ** Math.floor(random() * 15);
      const whole = Math.floor(random() * scale);
      amounts.push(whole / 100, (whole * 10 + 5) / 1000, random() * scale, -whole / 100, -(whole * 10 + 5) / 1000);
    }
    // One comparison over every amount: a hundred thousand separate
    // assertions made this test slow on a busy machine.
    const differing: [number, number, number][] = [];
    for (const amount of amounts) {
      if (Math.abs(amount) >= 90_071_992_547_409.92) continue;
      const cents = toCents(amount);
      const expected = shifted(amount);
      if (!Object.is(cents, expected)) differing.push([amount, cents, expected]);
    }
    expect(differing).toEqual([]);
  });
});

describe("fromCents and the cent arithmetic", () => {
  it("converts and refuses what is not a safe integer", () => {
    expect(fromCents(12_345)).toBe(123.45);
    expect(Object.is(fromCents(-0), 0)).toBe(true);
    for (const bad of [1.5, 9_007_199_254_740_992, NaN]) {
      expect(() => fromCents(bad)).toThrow(new MoneyRangeError("Total is too large."));
    }
  });

  it("adds and subtracts exactly", () => {
    expect(addAmounts(0.1, 0.2)).toBe(0.3);
    expect(subtractAmounts(0.3, 0.1)).toBe(0.2);
    expect(sumAmounts([])).toBe(0);
    expect(sumAmounts(Array.from({ length: 1000 }, () => 0.1))).toBe(100);
    expect(() => addAmounts(90071992547409.9, 90071992547409.9)).toThrow("Total is too large.");
  });
});

describe("parseAmount", () => {
  it.each([
    ["12", 12],
    ["  12.50 ", 12.5],
    [".5", 0.5],
    ["7.", 7],
    ["1000000000", 1_000_000_000],
    ["0.01", 0.01],
  ])("reads %j as %s", (text, value) => {
    expect(parseAmount(text)).toBe(value);
  });

  it.each(["0", "0.00", "1000000000.01"])("refuses %j as out of range", (text) => {
    expect(() => parseAmount(text)).toThrow("Enter an amount between 0.01 and 1,000,000,000.");
  });

  it.each(["", ".", "0.001", "1,000", "-5", "1e3", "12,50", "１２"])("refuses %j as malformed", (text) => {
    expect(() => parseAmount(text)).toThrow("Use a number with up to two decimal places.");
  });
});

describe("formatMoney", () => {
  it.each([
    [-1234.5, "USD", "-$1,234.50"],
    [3, "JPY", "¥3.00"],
    [1234567.891, "EUR", "€1,234,567.89"],
    [0.005, "USD", "$0.01"],
  ])("formats %s %s", (value, currency, text) => {
    expect(formatMoney(value, "en-US", currency)).toBe(text);
  });

  it("falls back to the code when the platform refuses the currency", () => {
    expect(formatMoney(12.5, "en-US", "US")).toBe("US\u00a012.50");
    expect(formatMoney(-3, "en-US", "$$$")).toBe("$$$\u00a0-3.00");
  });
});
