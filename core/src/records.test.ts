import { describe, expect, it } from "vitest";
import {
  SchemaFailure,
  budgetDocumentSchema,
  categorySchema,
  colorPattern,
  colorSchemaPattern,
  emptyBudget,
  newId,
  recurringTransactionSchema,
  transactionSchema,
  type SchemaIssue,
} from "./records";
import { maxTransactions } from "./limits";

const entry = { id: "t1", amount: 12.5, type: "expense", category: "7", date: "2024-05-01" };
const rule = { id: "r1", amount: 40, type: "expense", category: "8", startDate: "2024-01-05", frequency: "monthly" };
const category = { id: "c1", name: "Rent", type: "expense" };

function messages(result: { success: boolean; issues?: SchemaIssue[] }): string[] {
  return result.success ? [] : result.issues!.map((issue) => issue.message);
}

function pathed(result: { success: boolean; issues?: SchemaIssue[] }): string[] {
  return result.success ? [] : result.issues!.map((issue) => `${issue.path.join(".")}: ${issue.message}`);
}

const astral = "\u{1F600}";

// The exact texts of the schema library are the system's own messages: this
// table keeps every one in view so that an upgrade cannot change them silently.
describe("record check messages", () => {
  it.each([
    ["merchant null", transactionSchema, { ...entry, merchant: null }, ["Invalid input: expected string, received null"]],
    ["id of spaces", transactionSchema, { ...entry, id: "  " }, ["Too small: expected string to have >=1 characters"]],
    ["amount 0", transactionSchema, { ...entry, amount: 0 }, ["Too small: expected number to be >0"]],
    ["amount -1.234", transactionSchema, { ...entry, amount: -1.234 }, ["Too small: expected number to be >0", "Use at most two decimal places."]],
    ["amount too big", transactionSchema, { ...entry, amount: 1_000_000_001 }, ["Too big: expected number to be <=1000000000"]],
    ["amount 12.345", transactionSchema, { ...entry, amount: 12.345 }, ["Use at most two decimal places."]],
    ["amount as text", transactionSchema, { ...entry, amount: "12" }, ["Invalid input: expected number, received string"]],
    ["amount NaN", transactionSchema, { ...entry, amount: NaN }, ["Invalid input: expected number, received NaN"]],
    ["missing date", transactionSchema, { ...entry, date: undefined }, ["Invalid input: expected string, received undefined"]],
    ["bad date", transactionSchema, { ...entry, date: "2023-02-29" }, ["Use a valid date between 1900 and 2199."]],
    ["bad type", transactionSchema, { ...entry, type: "gift" }, ['Invalid option: expected one of "income"|"expense"|"savings"']],
    ["long description", transactionSchema, { ...entry, description: astral.repeat(1001) }, ["Too big: expected string to have <=1000 characters"]],
    ["tags as text", transactionSchema, { ...entry, tags: "a" }, ["Invalid input: expected array, received string"]],
    ["too many tags", transactionSchema, { ...entry, tags: Array(65).fill("a") }, ["Too big: expected array to have <=64 items"]],
    ["item code", transactionSchema, { ...entry, itemCode: "12" }, ["Invalid string: must match pattern /^\\d{3,14}$/"]],
    ["barcode", transactionSchema, { ...entry, barcode: "123456789" }, ["Invalid string: must match pattern /^(?:\\d{8}|\\d{12,14})$/"]],
    ["income refund", transactionSchema, { ...entry, type: "income", refund: true }, ["A refund must offset an expense."]],
    ["custom without details", recurringTransactionSchema, { ...rule, frequency: "custom" }, ["Choose an interval or days."]],
    ["end before start", recurringTransactionSchema, { ...rule, endDate: "2024-01-04" }, ["End date must be on or after the first date."]],
    ["bad frequency", recurringTransactionSchema, { ...rule, frequency: "hourly" }, ['Invalid option: expected one of "daily"|"weekly"|"biweekly"|"monthly"|"yearly"|"custom"']],
    ["bad adjustment", recurringTransactionSchema, { ...rule, weekendAdjustment: "later" }, ['Invalid option: expected one of "previous"|"next"|"none"']],
    ["month day 0", recurringTransactionSchema, { ...rule, customFrequency: { type: "monthly", monthDays: [0] } }, ["Invalid input"]],
    ["33 month days", recurringTransactionSchema, { ...rule, customFrequency: { type: "monthly", monthDays: Array(33).fill(1) } }, ["Too big: expected array to have <=32 items"]],
    ["no weekdays", recurringTransactionSchema, { ...rule, customFrequency: { type: "weekly", weekdays: [] } }, ["Too small: expected array to have >=1 items"]],
    ["weekday 1.5", recurringTransactionSchema, { ...rule, customFrequency: { type: "weekly", weekdays: [1.5] } }, ["Invalid input: expected int, received number"]],
    ["weekday 9", recurringTransactionSchema, { ...rule, customFrequency: { type: "weekly", weekdays: [9] } }, ["Too big: expected number to be <=6"]],
    ["month day -2", recurringTransactionSchema, { ...rule, customFrequency: { type: "monthly", monthDays: [-2] } }, ["Too small: expected number to be >=-1"]],
    ["interval 3661", recurringTransactionSchema, { ...rule, customFrequency: { type: "interval", intervalDays: 3661 } }, ["Too big: expected number to be <=3660"]],
    ["bad custom type", recurringTransactionSchema, { ...rule, customFrequency: { type: "daily" } }, ["Invalid discriminator value. Expected 'weekly' | 'monthly' | 'interval'"]],
    ["custom not a record", recurringTransactionSchema, { ...rule, customFrequency: 7 }, ["Invalid input: expected object, received number"]],
    ["short color", categorySchema, { ...category, color: "#abc" }, ["Invalid string: must match pattern /^#[a-f\\d]{6}$/i"]],
    ["bad rollover month", categorySchema, { ...category, rolloverFrom: "2024-05-01" }, ["Invalid input"]],
    ["long name", categorySchema, { ...category, name: "x".repeat(101) }, ["Too big: expected string to have <=100 characters"]],
    ["settings null", budgetDocumentSchema, { transactions: [], categories: [], settings: null }, ["Invalid input: expected object, received null"]],
    ["no categories", budgetDocumentSchema, { transactions: [] }, ["Invalid input: expected array, received undefined"]],
    ["version 2", budgetDocumentSchema, { version: 2, transactions: [], categories: [] }, ["Invalid input: expected 1"]],
    ["bad currency", budgetDocumentSchema, { transactions: [], categories: [], settings: { currency: "usd" } }, ["Invalid string: must match pattern /^[A-Z]{3}$/"]],
    ["week start 7", budgetDocumentSchema, { transactions: [], categories: [], settings: { startOfWeek: 7 } }, ["Too big: expected number to be <=6"]],
  ] as const)("%s", (_name, schema, value, expected) => {
    const result = schema.safeParse(value);
    expect(messages(result)).toEqual(expected);
    expect(() => schema.parse(value)).toThrow(SchemaFailure);
  });

  it("puts the custom type issue under its own path", () => {
    const result = recurringTransactionSchema.safeParse({ ...rule, customFrequency: {} });
    expect(pathed(result)).toEqual(["customFrequency.type: Invalid discriminator value. Expected 'weekly' | 'monthly' | 'interval'"]);
  });

  it("tests record rules only when no field failed on its kind or options", () => {
    // A failed length does not stop the refund rule ...
    expect(messages(transactionSchema.safeParse({ ...entry, type: "income", refund: true, merchant: "m".repeat(161) }))).toEqual([
      "Too big: expected string to have <=160 characters",
      "A refund must offset an expense.",
    ]);
    // ... a wrong kind, an unknown option or a fraction does.
    expect(messages(recurringTransactionSchema.safeParse({ ...rule, frequency: "custom", amount: "5" }))).toEqual([
      "Invalid input: expected number, received string",
    ]);
    expect(
      messages(recurringTransactionSchema.safeParse({ ...rule, frequency: "custom", customFrequency: { type: "x" } })),
    ).toHaveLength(1);
    expect(
      messages(
        recurringTransactionSchema.safeParse({
          ...rule,
          endDate: "2023-01-01",
          customFrequency: { type: "weekly", weekdays: [0.5] },
        }),
      ),
    ).toEqual(["Invalid input: expected int, received number"]);
  });
});

describe("normalised records", () => {
  it("fills defaults, trims, drops unknown fields and orders fields", () => {
    const parsed = transactionSchema.parse({ date: "2024-05-01", note: "x", category: " 7 ", type: "expense", amount: 3, id: " a1 " });
    expect(parsed).toEqual({ id: "a1", amount: 3, type: "expense", category: "7", description: "", date: "2024-05-01", isRecurring: false });
    expect(Object.keys(parsed)).toEqual(["id", "amount", "type", "category", "description", "date", "isRecurring"]);
  });

  it("keeps absent optional fields absent", () => {
    const parsed = transactionSchema.parse({ ...entry, merchant: undefined, refund: false });
    expect("merchant" in parsed).toBe(false);
    expect(parsed.refund).toBe(false);
    const cat = categorySchema.parse({ ...category, budgetLimit: null, icon: undefined });
    expect(cat).toEqual({ id: "c1", name: "Rent", type: "expense", color: "#0F4C3A" });
    expect(Object.keys(cat)).toEqual(["id", "name", "type", "color"]);
  });

  it.each(["#aBcDeF", "#012345", "#abc", "#abcdeg", "#abcdef0", "abcdef", " #abcdef"])(
    "takes %j alike in the records' colour form and the schemas' one",
    (text) => expect(colorSchemaPattern.test(text)).toBe(colorPattern.test(text)),
  );

  it("accepts the boundary values", () => {
    expect(transactionSchema.safeParse({ ...entry, description: astral.repeat(1000) }).success).toBe(true);
    expect(recurringTransactionSchema.safeParse({ ...rule, endDate: rule.startDate }).success).toBe(true);
    expect(
      recurringTransactionSchema.parse({ ...rule, customFrequency: { monthDays: [-1, 31, -1], type: "monthly", extra: 1 } })
        .customFrequency,
    ).toEqual({ type: "monthly", monthDays: [-1, 31, -1] });
    expect(categorySchema.parse({ ...category, color: "#ABCDEF", rolloverFrom: "2024-05" })).toMatchObject({
      color: "#ABCDEF",
      rolloverFrom: "2024-05",
    });
    expect(transactionSchema.parse({ ...entry, id: "x".repeat(280) }).id).toHaveLength(280);
  });

  it("does not modify its input", () => {
    const input = { ...entry, id: " t1 ", tags: ["a"] };
    const snapshot = JSON.parse(JSON.stringify(input));
    const parsed = transactionSchema.parse(input);
    expect(input).toEqual(snapshot);
    expect(parsed.tags).not.toBe(input.tags);
  });

  it("writes the failure's message as the issue list in JSON", () => {
    try {
      transactionSchema.parse({ ...entry, amount: 0 });
      expect.unreachable();
    } catch (error) {
      expect(error).toBeInstanceOf(SchemaFailure);
      const failure = error as SchemaFailure;
      expect(JSON.parse(failure.message)).toEqual([
        { origin: "number", code: "too_small", minimum: 0, inclusive: false, path: ["amount"], message: "Too small: expected number to be >0" },
      ]);
      expect(failure.message).toContain('\n  {\n    "origin"');
    }
  });

  // Field checks, record rules and the schedule form's rules: in every kind
  // the text holds the kind and parameters first, then "path", then "message".
  it.each([
    ["a field bound", () => transactionSchema.parse({ ...entry, amount: 0 })],
    ["a record rule", () => transactionSchema.parse({ ...entry, type: "income", refund: true })],
    ["a field rule", () => transactionSchema.parse({ ...entry, date: "1800-01-01" })],
    ["an option", () => transactionSchema.parse({ ...entry, type: "bogus" })],
    ["a schedule rule", () => recurringTransactionSchema.parse({ ...rule, frequency: "custom" })],
  ])("writes %s with path and message last, in that order", (_name, parse) => {
    let text = "";
    try {
      parse();
    } catch (error) {
      text = (error as SchemaFailure).message;
    }
    const issues = JSON.parse(text) as Array<Record<string, unknown>>;
    expect(issues.length).toBeGreaterThan(0);
    for (const issue of issues) expect(Object.keys(issue).slice(-2)).toEqual(["path", "message"]);
  });
});

describe("documents", () => {
  it("fills settings and schedules and keeps version", () => {
    const doc = budgetDocumentSchema.parse({ categories: [], transactions: [], version: 1 });
    expect(doc).toEqual({
      version: 1,
      transactions: [],
      recurringTransactions: [],
      categories: [],
      settings: { currency: "USD", startOfWeek: 0, defaultCategories: true },
    });
    expect(budgetDocumentSchema.parse({ categories: [], transactions: [], settings: {} }).settings).toEqual({
      currency: "USD",
      startOfWeek: 0,
      defaultCategories: true,
    });
    expect("version" in budgetDocumentSchema.parse({ categories: [], transactions: [] })).toBe(false);
  });

  it("refuses an over-long list without checking its items", () => {
    const tooMany = budgetDocumentSchema.safeParse({ transactions: Array(maxTransactions + 1).fill(null), categories: [] });
    expect(pathed(tooMany)).toEqual(["transactions: Too big: expected array to have <=50000 items"]);
    const full = Array.from({ length: maxTransactions }, (_, i) => ({ ...entry, id: `t${i}` }));
    expect(budgetDocumentSchema.safeParse({ transactions: full, categories: [] }).success).toBe(true);
  });

  it("gives new ids and independent empty budgets", () => {
    expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const a = emptyBudget();
    const b = emptyBudget();
    a.categories[0]!.name = "Changed";
    a.categories.push({ id: "x", name: "X", type: "income", color: "#000000" });
    expect(b.categories).toHaveLength(17);
    expect(b.categories[0]!.name).toBe("Salary");
    expect(b.categories.map((c) => c.id)).toEqual(Array.from({ length: 17 }, (_, i) => String(i + 1)));
    expect(budgetDocumentSchema.parse(b)).toEqual(b);
  });
});

// The quick checks for plainly valid records must give exactly what the full
// rules give: the same verdict, the same record with its fields in the same
// order, and (through the full rules) the same issues.
describe("quick checks agree with the full rules", () => {
  const show = (result: { success: boolean; data?: unknown; issues?: SchemaIssue[] }) =>
    JSON.stringify(result.success ? { data: result.data } : { issues: result.issues }, (_key, value: unknown) =>
      value === undefined ? "<undefined>" : Object.is(value, -0) ? "<-0>" : value,
    );

  const pool: unknown[] = [
    undefined, null, "", "  ", " a1 ", "a", "\u00a0x\ufeff", "2024-02-29", "2023-02-29", "2024-05", "2024-13", "2024-05-01\n",
    "#ABCDEF", "#abc", "#0F4C3A", "USD", "usd", "123", "12", "12345678", "123456789", "1234567890123", "٣٤٥٦",
    "income", "expense", "savings", "custom", "daily", "weekly", "monthly", "yearly", "biweekly", "interval",
    "previous", "next", "none", 0, -0, 1, -1, 0.5, 0.01, 1.005, 12.345, 6, 7, 31, 32, -2, 1.5, 3660, 3661,
    1e9, 1e9 + 0.01, 1e9 + 1, 5e-324, NaN, Infinity, true, false, [], [1], [0], [-1, 31], [1.5], ["a"], [null],
    Array(65).fill("t"), Array(8).fill(1), {}, { type: "weekly", weekdays: [1, 3] }, { type: "monthly", monthDays: [-1] },
    { type: "interval", intervalDays: 10, extra: 1 }, { type: "interval" }, { type: "yearly" }, new Date(0),
    "x".repeat(81), "x".repeat(101), "x".repeat(129), "x".repeat(161), "x".repeat(257), "x".repeat(281), "x".repeat(1001),
    astral.repeat(100), astral.repeat(128), astral.repeat(256), astral.repeat(280), astral.repeat(1000), "\ud800".repeat(1000),
  ];

  const fullEntry = {
    ...entry, description: "Lunch", tags: ["a", "b"], merchant: "Shop", person: "Sam", sourceId: " s1 ", receiptId: "r9",
    itemCode: "1234", barcode: "12345678", refund: false, isRecurring: true, recurringId: "", scheduledDate: "2024-04-30",
  };
  const fullRule = {
    ...rule, description: "Rent", endDate: "2025-01-01", lastGenerated: "2024-03-05", paused: false, frequency: "custom",
    weekendAdjustment: "next", customFrequency: { type: "weekly", weekdays: [1, 1, 5] },
  };
  const fullCategory = { ...category, color: "#aBcDeF", icon: "pi-home", budgetLimit: 250.5, rollover: true, rolloverFrom: "2024-01" };
  const settings = { currency: "EUR", startOfWeek: 1, defaultCategories: false };

  const cases: Array<[string, { safeParse: (v: unknown) => unknown; checkFully: (v: unknown) => unknown }, Record<string, unknown>]> = [
    ["transaction", transactionSchema, entry],
    ["full transaction", transactionSchema, fullEntry],
    ["schedule", recurringTransactionSchema, rule],
    ["full schedule", recurringTransactionSchema, fullRule],
    ["category", categorySchema, category],
    ["full category", categorySchema, fullCategory],
    ["document", budgetDocumentSchema, { version: 1, transactions: [fullEntry], recurringTransactions: [fullRule], categories: [fullCategory], settings }],
    ["settings inside a document", budgetDocumentSchema, { transactions: [], categories: [], settings }],
  ];

  it.each(cases)("%s: every field set to every kind of value", (_name, schema, base) => {
    const fields = [...Object.keys(base), "note"];
    for (const field of fields) {
      for (const value of pool) {
        const variant = { ...base, [field]: value };
        expect([field, value, show(schema.safeParse(variant) as never)]).toEqual([field, value, show(schema.checkFully(variant) as never)]);
      }
    }
    // A few values that are not records at all.
    for (const value of [null, [], "x", 1, new Date(0), Object.create({ ...base }), { ...base, __proto__: null }]) {
      expect(show(schema.safeParse(value) as never)).toBe(show(schema.checkFully(value) as never));
    }
  });

  it("agrees on random combinations of changed fields", () => {
    let seed = 99;
    const pick = <T,>(items: readonly T[]): T => {
      seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
      return items[Math.floor((seed / 2_147_483_648) * items.length)]!;
    };
    let accepted = 0;
    for (let i = 0; i < 4000; i += 1) {
      const [, schema, base] = pick(cases.slice(0, 6));
      const variant: Record<string, unknown> = { ...base };
      for (let n = pick([1, 2, 3]); n > 0; n -= 1) variant[pick(Object.keys(base))] = pick(pool);
      const quick = show(schema.safeParse(variant) as never);
      expect(quick).toBe(show(schema.checkFully(variant) as never));
      if (quick.startsWith('{"data"')) accepted += 1;
    }
    expect(accepted).toBeGreaterThan(200);
  });

  it("gives a document's first issue from the full rules, item positions included", () => {
    const transactions = [entry, { ...entry, id: "t2" }, { ...entry, id: "t3", amount: 0 }, { ...entry, id: "t4", date: "x" }];
    const result = budgetDocumentSchema.safeParse({ transactions, categories: [category] });
    expect(pathed(result)).toEqual([
      "transactions.2.amount: Too small: expected number to be >0",
      "transactions.3.date: Use a valid date between 1900 and 2199.",
    ]);
  });
});
