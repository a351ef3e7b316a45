// The page list of the navigation and the counter on "Recurring".

export interface NavEntry {
  section: "Budget" | "Explore" | "Manage";
  label: string;
  path: string;
  icon: string;
}

export const navEntries: readonly NavEntry[] = [
  { section: "Budget", label: "Overview", path: "/", icon: "squares" },
  { section: "Budget", label: "Transactions", path: "/transactions", icon: "arrows" },
  { section: "Budget", label: "Receipts", path: "/receipts", icon: "receipt" },
  { section: "Budget", label: "Budgets", path: "/budgets", icon: "pie" },
  { section: "Budget", label: "Recurring", path: "/recurring", icon: "repeat" },
  { section: "Explore", label: "Spending graph", path: "/graph", icon: "graph" },
  { section: "Explore", label: "Personal AI", path: "/connect", icon: "plugs" },
  { section: "Manage", label: "Import & export", path: "/data", icon: "folder" },
  { section: "Manage", label: "Settings", path: "/settings", icon: "gear" },
  { section: "Manage", label: "Help", path: "/help", icon: "question" },
];

export const navSections = ["Budget", "Explore", "Manage"] as const;

export interface CountableSchedule {
  paused?: boolean;
  endDate?: string | null;
}

/**
 * The counter on "Recurring": null when the budget has no schedule, else the
 * number of schedules that are not paused and have not ended before today.
 */
export function activeScheduleCount(schedules: readonly CountableSchedule[], todayISO: string): number | null {
  if (schedules.length === 0) return null;
  return schedules.filter((s) => !s.paused && (!s.endDate || s.endDate >= todayISO)).length;
}
