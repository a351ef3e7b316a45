// Category suggestions for receipt items: first from the user's own earlier
// receipts (same item at the same shop, same shop item number, same product
// barcode anywhere), otherwise from fixed keyword rules. Also the text key by
// which receipts compare merchants, items and labels, and the barcode check.

import type { BudgetDocument, Transaction } from "../records";
import { cutText, maxReceiptLineDescription } from "./draft";

/** The fields that a suggestion lays over a receipt line. */
export interface CategorySuggestion {
  /** The name of an expense category, or empty; it need not exist yet. */
  category: string;
  person: string;
  /** Always a fresh list, never shared with a budget entry. */
  tags: string[];
  /** Present on suggestions from earlier receipts. */
  learned?: boolean;
  /** On matches by barcode or item code: the item's text as posted before. */
  description?: string;
  /** On matches by barcode or item code. */
  barcode?: string;
}

/** Answers one item: text, merchant, item code (or none), barcode (or empty). */
export type CategoryMatcher = (
  itemText: string,
  merchant: string,
  itemCode?: string,
  barcode?: string,
) => CategorySuggestion;

type SuggestionBudget = Pick<BudgetDocument, "categories" | "transactions">;

/** One shop's earlier receipt entries, by item-text key and by item code. */
interface Shelf {
  byText: Map<string, Transaction>;
  byCode: Map<string, Transaction>;
}

const asciiPrintable = /^[\x20-\x7e]*$/;
const asciiSeparators = /[^a-z0-9]+/g;
const combiningMarks = /\p{M}/gu;
const separators = /[^\p{L}\p{N}]+/gu;

/**
 * The comparison key of a text: compatibility-decomposed, lower case, accents
 * dropped, and every run of characters that are neither letters nor numbers
 * turned into one space ("Milk, 2%" gives "milk 2").
 */
export function matchKey(text: string): string {
  // Printable ASCII decomposes to itself and has no marks: skip the
  // Unicode work for the common case.
  if (asciiPrintable.test(text)) {
    return text.toLowerCase().replace(asciiSeparators, " ").trim();
  }
  return text
    .normalize("NFKD")
    .toLowerCase()
    .replace(combiningMarks, "")
    .replace(separators, " ")
    .trim();
}

const barcodeShape = /^(?:\d{8}|\d{12,14})$/;

/**
 * The cleaned digits of a valid product barcode (8, 12, 13 or 14 digits, not
 * all zeros, GS1 check digit), else an empty text. Spaces and hyphens are
 * ignored.
 */
export function validBarcode(text: string): string {
  const digits = text.trim().replace(/[ -]/g, "");
  if (!barcodeShape.test(digits) || /^0+$/.test(digits)) return "";
  let sum = 0;
  for (let i = digits.length - 1, weight = 1; i >= 0; i -= 1, weight = 4 - weight) {
    sum += (digits.charCodeAt(i) - 48) * weight;
  }
  return sum % 10 === 0 ? digits : "";
}

/** A barcode in the 14-digit form under which products are compared. */
function padBarcode(digits: string): string {
  return digits.padStart(14, "0");
}

/**
 * The item text of a posted receipt entry: its description without the
 * merchant prefix ("Shop · "), trimmed and cut to an item description's length.
 */
export function receiptItemText(entry: Pick<Transaction, "description" | "merchant">): string {
  const description = entry.description ?? "";
  const prefix = `${entry.merchant ?? ""} · `;
  const text = entry.merchant && description.startsWith(prefix)
    ? description.slice(prefix.length)
    : description;
  return cutText(text.trim(), maxReceiptLineDescription);
}

// ---------------------------------------------------------------------------
// Keyword rules

interface NamedRule {
  /** Tested against lower-cased category names, anywhere in the name. */
  namePattern: RegExp;
  fallback: string;
  person: string;
}

interface KeywordRule {
  pattern: RegExp;
  tag: string;
  /** Picks the naming variant for a key. */
  name: (key: string) => NamedRule;
}

const boysClothing: NamedRule = { namePattern: /boys?.*(cloth|apparel)/, fallback: "Boys’ clothing", person: "Boys" };
const kidsClothing: NamedRule = { namePattern: /kids?.*(cloth|apparel)/, fallback: "Kids’ clothing", person: "Kids" };
const clothing: NamedRule = { namePattern: /cloth|apparel/, fallback: "Clothing", person: "" };
const household: NamedRule = { namePattern: /household|home goods/, fallback: "Household", person: "" };
const groceries: NamedRule = { namePattern: /grocer/, fallback: "Groceries", person: "" };
const health: NamedRule = { namePattern: /health|medical/, fallback: "Healthcare", person: "" };
const fuel: NamedRule = { namePattern: /transport|fuel|gas/, fallback: "Transportation", person: "" };

const boyWords = /\b(boys?|youth boys)\b/;
const kidWords = /\b(kids?|children|toddler|youth|girls?)\b/;

const keywordRules: readonly KeywordRule[] = [
  {
    pattern:
      /\b(jeans?|pants?|shirt[s]?|shorts?|socks?|tshirts?|t shirts?|tee[s]?|shoes?|sneakers?|dress|pajamas?|apparel|jacket|sweatshirt|leggings|underwear|hoodie|clothing|coat|joggers?|boots?|jckt|\w+jckt|slippers?|sweaters?|sweats?|vests?|coats?|outerwear|activewear)\b/,
    tag: "clothing",
    name: (key) => (boyWords.test(key) ? boysClothing : kidWords.test(key) ? kidsClothing : clothing),
  },
  {
    pattern:
      /\b(detergent|towels?|soap|paper|tissue|toilet|cleaner|laundry|trash bags?|batteries|napkins?|wipes|pillows?|pillw|linen|bedding|blankets?|sheets?|heated ?pads?|bowls?|storage|plates?|skillets?|mugs?|cookware|pans?|kitchen|cushion|comforter)\b/,
    tag: "household",
    name: () => household,
  },
  {
    pattern:
      /\b(milk|eggs?|bread|rice|beans?|berries|apples?|bananas?|blueberries|strawberries|avocados?|oranges?|almonds?|yogurt|cheese|spinach|kale|tomatoes|avocado|water|chicken|beef|salmon|steak|fish|pork|meat|produce|food|butter|cereal|pasta|oats|cottage|grapes|bagels?|tortillas?|coffee|oil|juice|vegetables|veggies|salad|carrots?|potatoes|chocolate|chips|crackers?|broccoli|flour|organic fruit|pumpkin|pastry|pizza|bacon|sausages?|buttermilk|turkey|muffins?|mushrooms?|cream|onions?|salsa|noodles|vegetables?|yoghurt|bakery|poultry|pesto|lettuce|pears?|honey|fruit|cherries|frozen|sugar|chkn|avoc|strawb|cucumbers?|peppers?|shrimp|cookies?|apricots?|nuts|tofu|ketchup|soup|buns?|pecans?|burgers?)\b/,
    tag: "groceries",
    name: () => groceries,
  },
  {
    pattern:
      /\b(rx|pharmacy|tylenol|ibuprofen|vitamins?|medicine|dental|supplements?|multivit|probiotics?|pain relief|bandages?|magnesium|allergy|antacid|toothpaste|toothbrush|electrolyte|vit c|vit d|gummies)\b/,
    tag: "health",
    name: () => health,
  },
  {
    pattern: /\b(gasoline|unleaded|diesel|fuel)\b/,
    tag: "fuel",
    name: () => fuel,
  },
];

type CategoryNamer = (rule: NamedRule) => string;

/**
 * Resolves a rule's category name against one budget: the first expense
 * category whose lower-cased name matches the rule's name pattern, else the
 * rule's fixed name. Each answer is kept, so a reading of many items scans
 * the categories at most once per rule.
 */
function categoryNamer(budget: Pick<BudgetDocument, "categories">): CategoryNamer {
  const names = new Map<NamedRule, string>();
  return (rule) => {
    let name = names.get(rule);
    if (name === undefined) {
      const found = budget.categories.find(
        (category) => category.type === "expense" && rule.namePattern.test(category.name.toLowerCase()),
      );
      name = found ? found.name : rule.fallback;
      names.set(rule, name);
    }
    return name;
  };
}

function keywordSuggestion(itemText: string, nameOf: CategoryNamer): CategorySuggestion {
  const key = matchKey(itemText);
  for (const rule of keywordRules) {
    if (!rule.pattern.test(key)) continue;
    const named = rule.name(key);
    return { category: nameOf(named), person: named.person, tags: [rule.tag] };
  }
  return { category: "", person: "", tags: [] };
}

/** The keyword rules' suggestion for an item text (never `learned`). */
export function keywordCategory(itemText: string, budget: Pick<BudgetDocument, "categories">): CategorySuggestion {
  return keywordSuggestion(itemText, categoryNamer(budget));
}

// ---------------------------------------------------------------------------
// Learning from earlier receipts

/**
 * Builds the suggestion index from one budget's earlier receipt entries and
 * returns the matcher that answers items from it. The index is read-only
 * once built; each item costs a few map look-ups, and the keyword
 * rules run only for items without an earlier match.
 */
export function learnCategories(budget: SuggestionBudget): CategoryMatcher {
  const expenseNames = new Map<string, string>();
  for (const category of budget.categories) {
    if (category.type === "expense") expenseNames.set(category.id, category.name);
  }

  // One shelf per merchant key, holding that shop's entries by item-text key
  // and by item code; barcodes are shared by every shop.
  const shelves = new Map<string, Shelf>();
  const shelfOf = new Map<string, Shelf | null>();
  const byBarcode = new Map<string, Transaction>();

  for (const entry of budget.transactions) {
    if (!entry.receiptId || !entry.merchant || entry.type !== "expense" || entry.refund) continue;
    if (!expenseNames.has(entry.category)) continue;
    let shelf = shelfOf.get(entry.merchant);
    if (shelf === undefined) {
      const merchantKey = matchKey(entry.merchant);
      shelf = null;
      if (merchantKey) {
        shelf = shelves.get(merchantKey) ?? { byText: new Map(), byCode: new Map() };
        shelves.set(merchantKey, shelf);
      }
      shelfOf.set(entry.merchant, shelf);
    }
    if (shelf) {
      const textKey = matchKey(receiptItemText(entry));
      if (textKey) shelf.byText.set(textKey, entry);
      if (entry.itemCode) shelf.byCode.set(entry.itemCode, entry);
    }
    const barcode = entry.barcode ? validBarcode(entry.barcode) : "";
    if (barcode) byBarcode.set(padBarcode(barcode), entry);
  }

  const nameOf = categoryNamer(budget);

  return (itemText, merchant, itemCode, barcode = "") => {
    const shelf = shelves.get(matchKey(merchant));
    const code = validBarcode(barcode);
    const codeMatch =
      (code ? byBarcode.get(padBarcode(code)) : undefined) ??
      (itemCode ? shelf?.byCode.get(itemCode) : undefined);
    const candidate = codeMatch ?? shelf?.byText.get(matchKey(itemText));

    const accepted =
      candidate !== undefined &&
      (!code || !candidate.barcode || padBarcode(candidate.barcode) === padBarcode(code)) &&
      (!itemCode || !candidate.itemCode || candidate.itemCode === itemCode || candidate === codeMatch);
    if (!accepted) return keywordSuggestion(itemText, nameOf);

    const suggestion: CategorySuggestion = {
      category: expenseNames.get(candidate.category) ?? "",
      person: candidate.person ?? "",
      tags: [...(candidate.tags ?? [])],
      learned: true,
    };
    if (candidate === codeMatch) {
      suggestion.description = receiptItemText(candidate) || itemText;
      const found = code || candidate.barcode;
      if (found) suggestion.barcode = found;
    }
    return suggestion;
  };
}
