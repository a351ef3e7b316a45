// Titles of the dialog host, by request.
import type { DialogRequest } from "../stores/workspace";

export function dialogTitle(request: DialogRequest): string {
  switch (request.type) {
    case "confirm":
      return request.title;
    case "entry":
      return request.entry ? "Edit transaction" : "Add transaction";
    case "rule":
      return request.rule ? "Edit schedule" : "Add schedule";
    case "category":
      return request.category ? "Edit category" : "Add category";
    case "navigation":
      return "Navigation";
    case "search":
      return "Find a transaction";
  }
}

// Each request object gets its own number, so the frame can give every
// request a fresh host: a confirmation that replaces another of the same type
// must not keep the first one's state.
const keys = new WeakMap<object, number>();
let nextKey = 1;

export function requestKey(request: object): number {
  let key = keys.get(request);
  if (key === undefined) {
    key = nextKey++;
    keys.set(request, key);
  }
  return key;
}
