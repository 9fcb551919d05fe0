// The console log: every console call of the page is recorded (time, method, arguments, stack) in
// a bounded buffer that the page can read, clear and follow. In the shipped page nothing reaches
// the browser's console unless pass-through is switched on.

export interface LogEntry {
  ts: number;
  lvl: string;
  data: unknown[];
  stack: string;
}

export type Sink = (method: string, args: unknown[], stack: string) => void;

export const DEFAULT_LOG_LENGTH = 1024;
export const MAX_LOG_LENGTH = 65536;
export const SINKS_KEY = Symbol.for('@orucloud/fw/console-sinks');
export const MODE_KEY = Symbol.for('@orucloud/fw/console-mode');

export interface ConsoleLog {
  get(): LogEntry[];
  setLen(n: number): void;
  clear(): void;
  subscribe(fn: (entry: LogEntry) => void): () => void;
  native(on?: boolean): boolean;
  __push(entry: LogEntry): void;
  readonly sink: Sink;
}

/** A log for the realm whose console `captureConsole` will give it (`native` acts on that console). */
export function createConsoleLog(limit = DEFAULT_LOG_LENGTH, realm: { console?: unknown } = globalThis): ConsoleLog {
  let entries: LogEntry[] = [];
  let max = limit;
  let subscriber: ((entry: LogEntry) => void) | null = null;

  function push(entry: LogEntry): void {
    entries.push(entry);
    if (entries.length > max) entries = entries.slice(entries.length - max);
    if (subscriber) {
      try {
        subscriber(entry);
      } catch {
        // a subscriber's failure must not reach the code that logged
      }
    }
  }

  const sink: Sink = (method, args, stack) => push({ ts: Date.now(), lvl: method, data: args, stack });

  return {
    sink,
    get: () => entries.slice(),
    setLen(n: number) {
      if (typeof n !== 'number' || !Number.isInteger(n) || n < 1 || n > MAX_LOG_LENGTH) return;
      max = n;
      if (entries.length > max) entries = entries.slice(entries.length - max);
    },
    clear() {
      entries = [];
    },
    subscribe(fn) {
      if (typeof fn !== 'function') throw new TypeError('logger: fn must be a function');
      if (subscriber) throw new Error('logger: subscriber already registered');
      subscriber = fn;
      let live = true;
      return () => {
        if (!live) return;
        live = false;
        if (subscriber === fn) subscriber = null;
      };
    },
    native(on = true) {
      const con = realm.console as Record<symbol, unknown> | undefined;
      if (!con || !Array.isArray(con[SINKS_KEY]) || !(con[SINKS_KEY] as Sink[]).includes(sink)) return false;
      con[MODE_KEY] = on !== false;
      return true;
    },
    __push: push,
  };
}

function stackLines(): string {
  return (new Error('stack').stack ?? '').split('\n').slice(3).join('\n');
}

/**
 * Puts the log's sink on the realm's console: joins an existing capture (another copy of this code
 * already replaced the console) or replaces the console by a read-only recording proxy.
 */
export function captureConsole(realm: { console?: Console }, log: ConsoleLog, env: { DEV: boolean }): boolean {
  const current = realm.console as (Console & Record<symbol, unknown>) | undefined;
  if (!current) return false;
  const existing = current[SINKS_KEY];
  if (Array.isArray(existing)) {
    if (!existing.includes(log.sink)) existing.push(log.sink);
    return true;
  }
  const d = Object.getOwnPropertyDescriptor(realm, 'console');
  if (d && !d.configurable && !d.writable) return false;
  const real = current;
  const sinks: Sink[] = [log.sink];
  let passThrough = false;
  const wrappers = new Map<PropertyKey, unknown>();
  const proxy = new Proxy(real, {
    get(obj, prop) {
      if (prop === SINKS_KEY) return sinks;
      if (prop === MODE_KEY) return passThrough;
      const value = (obj as unknown as Record<PropertyKey, unknown>)[prop];
      if (typeof value !== 'function') return value;
      let wrapper = wrappers.get(prop);
      if (!wrapper) {
        const method = String(prop);
        wrapper = function (...args: unknown[]) {
          const stack = stackLines();
          for (const sink of sinks) {
            try {
              sink(method, args, stack);
            } catch {
              // a sink's failure must not reach the code that logged
            }
          }
          if (passThrough) return (value as (...a: unknown[]) => unknown).apply(obj, args);
          if (env.DEV) return (value as (...a: unknown[]) => unknown).apply(obj, [...args, stack]);
          return undefined;
        };
        wrappers.set(prop, wrapper);
      }
      return wrapper;
    },
    set(_obj, prop, value) {
      if (prop === MODE_KEY) {
        passThrough = value === true;
        return true;
      }
      real.warn('Attempt to modify console');
      return true;
    },
  });
  try {
    Object.defineProperty(realm, 'console', { value: proxy, writable: false, enumerable: false, configurable: false });
  } catch {
    return false;
  }
  return true;
}
