// The worker builder: a worker's code is assembled as source text from the module runtime class,
// the serialised dependency modules and the worker's main function, so that the worker resolves
// its own modules in its own realm. Optionally the strict lockdown tier runs inside before main.
// Note: the source travels as an object URL, so the page's policy must admit such workers.
import type { ConsoleLog, LogEntry } from './consoleLog';
import { ModuleRuntime } from './moduleRuntime';

export interface WorkerOptions {
  dependencies?: string[];
  workerFw?: (runtime: ModuleRuntime, dependencies: string[], args: unknown[]) => unknown;
  args?: unknown[];
  terminate?: () => void;
  revoke?: string[];
  lockdown?: boolean | { url: string };
}

export interface WorkerEnv {
  ENV: { DEV: boolean; LOG: boolean };
  log: ConsoleLog | false;
  runtime: ModuleRuntime;
  /** The main script's address; the lockdown file is resolved against it. */
  baseUrl: string;
}

const GLOBAL_NAME_RE = /^[A-Za-z_$][A-Za-z0-9_$]*$/;

function defaultWorkerFw(runtime: { resolveAll(ids: string[]): Record<string, unknown> }, dependencies: string[], args: unknown[]) {
  return { libs: runtime.resolveAll(dependencies), process: {}, args };
}

// Runs inside the worker: deletes each name from the global object and its prototype chain.
function revokeGlobals(names: string[]): void {
  for (const name of names) {
    for (let o: object | null = globalThis; o; o = Object.getPrototypeOf(o)) {
      try {
        delete (o as Record<string, unknown>)[name];
      } catch {
        // checked below
      }
    }
    if (name in globalThis) throw new Error(`createWorker: could not revoke "${name}"`);
  }
}

// Runs inside the worker: records console calls as plain data and posts each entry to the page.
function workerConsoleCapture(): void {
  const g = globalThis as unknown as { console: Console; postMessage(m: unknown): void };
  const real = g.console;
  const plain = (value: unknown): unknown => {
    const seen = new Set<unknown>();
    const conv = (v: unknown): unknown => {
      if (typeof v === 'bigint') return `${v}n`;
      if (typeof v === 'symbol') return v.description ?? '';
      if (typeof v === 'function') return `[Function ${v.name || 'anonymous'}]`;
      if (typeof v !== 'object' || v === null) return v;
      if (seen.has(v)) return '[Circular]';
      seen.add(v);
      if (v instanceof Error) return { name: v.name, message: v.message, stack: v.stack };
      if (v instanceof Map) return { __type: 'Map', value: [...v.entries()].map((e) => conv(e)) };
      if (v instanceof Set) return { __type: 'Set', value: [...v.values()].map(conv) };
      if (Array.isArray(v)) return v.map(conv);
      const out: Record<string, unknown> = {};
      for (const k of Object.keys(v)) out[k] = conv((v as Record<string, unknown>)[k]);
      return out;
    };
    try {
      return JSON.parse(JSON.stringify(conv(value)));
    } catch (e) {
      return { __type: 'Unserializable', message: e instanceof Error ? e.message : String(e) };
    }
  };
  const wrapped = new Proxy(real, {
    get(obj, prop) {
      const value = (obj as unknown as Record<PropertyKey, unknown>)[prop];
      if (typeof value !== 'function') return value;
      return (...args: unknown[]) => {
        const stack = (new Error('stack').stack ?? '').split('\n').slice(2).join('\n');
        const msg = { ts: Date.now(), lvl: String(prop), data: args.map(plain), stack };
        try {
          g.postMessage({ __fw: true, __type: 'log', msg });
        } catch {
          // the page is gone; nothing to report to
        }
      };
    },
    set() {
      real.warn('Attempt to modify console');
      return true;
    },
  });
  try {
    Object.defineProperty(g, 'console', { value: wrapped, writable: false, enumerable: false, configurable: false });
  } catch {
    // a console that cannot be replaced stays as it is
  }
}

function lockdownAddress(option: WorkerOptions['lockdown'], baseUrl: string): string | null {
  if (option === undefined || option === false) return null;
  if (option === true) return new URL('sanity/lockdown.js', baseUrl).href;
  if (option !== null && typeof option === 'object') {
    try {
      return new URL(String((option as { url: unknown }).url)).href;
    } catch {
      throw new TypeError('createWorker: lockdown.url must be an absolute URL');
    }
  }
  throw new TypeError('createWorker: lockdown must be true, false or { url }');
}

/** The worker's whole source text, in the order the worker must run it. */
export function composeWorkerSource(main: (context: unknown) => unknown, options: WorkerOptions, env: WorkerEnv,
  lockdownUrl: string | null): string {
  const dependencies = options.dependencies ?? [];
  const { content } = env.runtime.serialize(dependencies);
  const workerFw = options.workerFw ?? defaultWorkerFw;
  const parts = [
    lockdownUrl ? `import { lockdown } from ${JSON.stringify(lockdownUrl)};` : '',
    env.ENV.LOG ? `(${workerConsoleCapture.toString()})();` : '',
    `const ModuleRuntime = (${ModuleRuntime.toString()});`,
    'const __fwRuntime = new ModuleRuntime();',
    `for (const def of ${content}) __fwRuntime.register(def);`,
    `const __fwContext = (${workerFw.toString()})(__fwRuntime, ${JSON.stringify(dependencies)}, ${JSON.stringify(options.args ?? [])});`,
    `(${revokeGlobals.toString()})(${JSON.stringify(options.revoke ?? [])});`,
    lockdownUrl ? 'lockdown();' : '',
    `(${main.toString()})(__fwContext);`,
  ];
  return parts.filter(Boolean).join('\n');
}

export function makeCreateWorker(env: WorkerEnv) {
  return function createWorker(main: (context: unknown) => unknown, options: WorkerOptions = {}): Worker {
    if (typeof main !== 'function') throw new TypeError('createWorker: main must be a function');
    const revoke = options.revoke;
    if (revoke !== undefined && (!Array.isArray(revoke) || revoke.some((n) => typeof n !== 'string' || !GLOBAL_NAME_RE.test(n)))) {
      throw new TypeError('createWorker: revoke must be an array of global names');
    }
    const lockdownUrl = lockdownAddress(options.lockdown, env.baseUrl);
    const source = composeWorkerSource(main, options, env, lockdownUrl);
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    let worker: Worker;
    try {
      worker = new Worker(url, { type: lockdownUrl ? 'module' : 'classic' });
    } catch (e) {
      URL.revokeObjectURL(url);
      throw e;
    }
    const onMessage = (event: MessageEvent) => {
      const data = event.data as { __fw?: unknown; __type?: unknown; msg?: unknown } | null;
      if (!data || typeof data !== 'object' || data.__fw !== true) return;
      event.stopImmediatePropagation();
      if (env.ENV.LOG && env.log && data.__type === 'log') env.log.__push(data.msg as LogEntry);
    };
    worker.addEventListener('message', onMessage);
    const terminate = worker.terminate.bind(worker);
    let ended = false;
    Object.defineProperty(worker, 'terminate', {
      configurable: false,
      writable: false,
      value: () => {
        if (!ended) {
          ended = true;
          worker.removeEventListener('message', onMessage);
          URL.revokeObjectURL(url);
          try {
            options.terminate?.();
          } catch {
            // the caller's clean-up must not keep the worker alive
          }
        }
        terminate();
      },
    });
    return worker;
  };
}
