// Timing helpers of the TypeScript benches. They print figures and never
// fail on a time.

export interface Runs<T> {
  /** Milliseconds of each timed call, fastest first. */
  times: number[];
  median: number;
  best: number;
  worst: number;
  /** What the last timed call returned. */
  result: T;
}

/** The middle value (the upper one of an even count). */
export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

/** Times `runs` calls of `work` after one untimed warm-up call. */
export function sampleRuns<T>(runs: number, work: () => T): Runs<T> {
  work(); // warm-up
  let result!: T;
  const times: number[] = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    result = work();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { times, median: times[Math.floor(times.length / 2)]!, best: times[0]!, worst: times[times.length - 1]!, result };
}

/** Prints "label: median … ms, best … ms (N runs)", with the worst run too when asked. */
export function measure(label: string, runs: number, work: () => unknown, options: { worst?: boolean } = {}): void {
  const run = sampleRuns(runs, work);
  const worst = options.worst ? `, worst ${run.worst.toFixed(1)} ms` : "";
  console.log(`${label}: median ${run.median.toFixed(1)} ms, best ${run.best.toFixed(1)} ms${worst} (${runs} runs)`);
}
