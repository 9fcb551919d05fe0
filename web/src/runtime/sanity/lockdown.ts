// The strict tier: on top of the base tier, the language's own built-ins are frozen and every
// evaluator (function constructors, eval, ambient WebAssembly compilation) is removed, leaving the
// gate's capability as the only way to compile. Used by workers created with the lockdown option.
// Shipped as sanity/lockdown.js; it imports the gate and the base tier from their own page files
// so that a realm has one gate whichever file it reaches it through.
import { applyBase } from './base.js';
import { harden } from './harden.js';
import { arm, captureRealEvaluators, evaluatorRemoved, poisonSyncConstructors } from './wasm-gate.js';

export { harden };

const INTRINSIC_NAMES = [
  'Object', 'Function', 'Array', 'String', 'Number', 'Boolean', 'BigInt', 'Symbol', 'Date', 'RegExp', 'JSON',
  'Math', 'Promise', 'Map', 'Set', 'WeakMap', 'WeakSet', 'WeakRef', 'FinalizationRegistry', 'Reflect', 'Proxy',
  'Atomics', 'ArrayBuffer', 'SharedArrayBuffer', 'DataView',
  'Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array', 'Uint32Array',
  'Float32Array', 'Float64Array', 'BigInt64Array', 'BigUint64Array',
  'Error', 'TypeError', 'RangeError', 'ReferenceError', 'SyntaxError', 'EvalError', 'URIError', 'AggregateError',
];

const DONE = Symbol.for('@orucloud/fw/sanity-lockdown-applied');

type Bag = Record<PropertyKey, unknown>;

function guarded<T>(get: () => T): T | undefined {
  try {
    return get();
  } catch {
    return undefined;
  }
}

function protoOf(value: unknown): object | undefined {
  if ((typeof value !== 'object' && typeof value !== 'function') || value === null) return undefined;
  return Object.getPrototypeOf(value) ?? undefined;
}

/** The prototypes of the generator, async and async-generator functions, reached structurally. */
function functionKindPrototypes(): object[] {
  const found: object[] = [];
  for (const make of [
    () => protoOf(function* () {}),
    () => protoOf(async function () {}),
    () => protoOf(async function* () {}),
  ]) {
    const proto = guarded(make);
    if (proto) found.push(proto);
  }
  return found;
}

function collectRoots(g: Bag, realFunction: unknown, kinds: object[]): unknown[] {
  const roots: unknown[] = [];
  for (const name of INTRINSIC_NAMES) {
    const value = name === 'Function' ? realFunction : guarded(() => g[name]);
    if (value === undefined) continue;
    roots.push(value);
    if (typeof value === 'function') roots.push(guarded(() => (value as { prototype?: unknown }).prototype));
  }
  const typedArray = guarded(() => protoOf(Uint8Array));
  roots.push(typedArray, guarded(() => (typedArray as { prototype?: unknown }).prototype));
  const arrayIterator = guarded(() => protoOf([][Symbol.iterator]()));
  roots.push(arrayIterator, guarded(() => protoOf(arrayIterator)));
  // A generator object's prototype is its function's own prototype; one step further is the intrinsic.
  const asyncGenProto = guarded(() => protoOf(protoOf((async function* () {})())));
  roots.push(asyncGenProto, guarded(() => protoOf(asyncGenProto)));
  roots.push(guarded(() => protoOf(protoOf((function* () {})()))));
  for (const kindProto of kinds) {
    roots.push(kindProto, guarded(() => Object.getOwnPropertyDescriptor(kindProto, 'constructor')?.value));
  }
  roots.push(guarded(() => Object.getOwnPropertyDescriptor(Function.prototype, 'caller')?.get));
  return roots.filter((r) => r !== undefined && r !== null);
}

function tame(obj: object, name: string, configurable = false): void {
  try {
    Object.defineProperty(obj, name, { value: evaluatorRemoved, writable: false, enumerable: false, configurable });
  } catch {
    // a slot that is already locked stays as it is
  }
}

/** Applies the strict tier once per realm. The options argument is reserved. */
export function lockdown(_options?: unknown): void {
  const g = globalThis as unknown as Bag;
  if (Object.getOwnPropertyDescriptor(g, DONE)) return;
  Object.defineProperty(g, DONE, { value: true, writable: false, configurable: false, enumerable: false });

  const realFunction = Function.prototype.constructor;
  const kinds = functionKindPrototypes();
  // Roots first: the constructors reached through the prototypes are about to be replaced.
  const kindConstructors = kinds.map((k) => Object.getOwnPropertyDescriptor(k, 'constructor')?.value as unknown);

  tame(Function.prototype, 'constructor');
  for (const kind of kinds) tame(kind, 'constructor');

  captureRealEvaluators(g);

  // Left configurable so that the base tier, in a page, can put its warning accessor in their place.
  tame(g, 'eval', true);
  tame(g, 'Function', true);
  const W = g.WebAssembly as object | undefined;
  if (W) for (const name of ['compile', 'compileStreaming', 'instantiate', 'instantiateStreaming']) tame(W, name);

  poisonSyncConstructors(g);

  const roots = collectRoots(g, realFunction, kinds);
  for (const ctor of kindConstructors) if (ctor) roots.push(ctor, (ctor as { prototype?: unknown }).prototype);

  let baseError: unknown;
  if (typeof g.window === 'object' && g.document) {
    try {
      applyBase();
    } catch (e) {
      baseError = e ?? new Error('unknown');
    }
  }

  for (const root of roots) harden(root);
  arm();

  if (baseError !== undefined) {
    const message = baseError instanceof Error ? baseError.message : String(baseError);
    console.warn(`lockdown: the base DOM/XSS layer did not fully apply: ${message}`);
  }
}
