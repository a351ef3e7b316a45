// Receipts: reading receipt text, totals to the cent, payment matching,
// posting and category suggestions.
export * from "./draft";
export * from "./suggestions";
export * from "./patterns";
export * from "./lines";
export * from "./reader";
export * from "./allocation";
export { matchPayments, paymentMatches, type PaymentMatches } from "./payments";
export * from "./posting";
