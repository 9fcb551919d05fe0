// Transitive freeze of an object graph. Properties are read as descriptors, so getters never run;
// an object that refuses to freeze (a proxy that says no) is skipped rather than stopping the walk.
export function harden<T>(target: T): T {
  const seen = new Set<unknown>();
  const work: unknown[] = [target];
  while (work.length > 0) {
    const item = work.pop();
    if ((typeof item !== 'object' && typeof item !== 'function') || item === null || seen.has(item)) continue;
    seen.add(item);
    try {
      Object.freeze(item);
    } catch {
      continue;
    }
    work.push(Object.getPrototypeOf(item));
    const keys: PropertyKey[] = [...Object.getOwnPropertyNames(item), ...Object.getOwnPropertySymbols(item)];
    for (const key of keys) {
      const d = Object.getOwnPropertyDescriptor(item, key);
      if (!d) continue;
      if ('value' in d) work.push(d.value);
      else work.push(d.get, d.set);
    }
  }
  return target;
}
