// One line per figure, with the size of the work it measured.
export function report(what: string, value: number, unit: string, work = ""): void {
  const figure = value >= 100 ? value.toFixed(0) : value.toFixed(2);
  console.log(`${what.padEnd(48)} ${figure.padStart(10)} ${unit.padEnd(6)} ${work}`);
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}
