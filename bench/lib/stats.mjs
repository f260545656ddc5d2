// Small summaries for noisy samples: the median and the spread around it.

export function median(xs) {
  if (!xs.length) return NaN;
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

// "median (min–max)" with the given number of decimals, or "n/a" without samples.
export function summary(xs, decimals = 0) {
  if (!xs.length) return 'n/a';
  const f = (x) => x.toFixed(decimals);
  return `${f(median(xs))} (${f(Math.min(...xs))}–${f(Math.max(...xs))})`;
}

// a / b as "1.23×", or "n/a" where b is zero or a value is missing.
export function ratio(a, b) {
  return Number.isFinite(a) && Number.isFinite(b) && b > 0 ? `${(a / b).toFixed(2)}×` : 'n/a';
}
