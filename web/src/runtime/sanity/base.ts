// The base tier of the page lockdown: a denylist over the page's globals and DOM prototypes that
// closes the ways to turn data into code (evaluators, markup setters, string timers, JSON revivers)
// and a few fingerprinting and navigation surfaces. The main script applies it first thing; the
// rest of the page is written to live inside it. It hardens integrity, not confinement: code that
// already runs keeps running.
import { BLOCKED, errorMessage, warnBlocked } from './log';

type Bag = Record<PropertyKey, unknown>;

export interface ApplyFailure {
  step: string;
  target: string;
  message: string;
}

export interface ApplyReport {
  applied: boolean;
  reason?: 'already-applied' | 'non-browser-realm';
  steps: string[];
  failures: ApplyFailure[];
}

export interface BaseOptions {
  allowJsonReplacer?: boolean;
}

export const STACK_TRACE_LIMIT = 10;
export const TIME_RESOLUTION_MS = 100;

export const DENYLIST = {
  window: ['eval', 'alert', 'confirm', 'prompt', 'Function', 'open', 'import', 'importScripts', 'Reflect'],
  document: [
    'write', 'writeln', 'open', 'close', 'execCommand', 'execScript', 'evaluate', 'implementation',
    'createContextualFragment',
  ],
  element: ['setHTML', 'evaluate'],
  range: ['createContextualFragment'],
  history: ['pushState', 'replaceState', 'go', 'back', 'forward'],
  crypto: ['randomUUID'],
  performance: ['now', 'mark', 'measure', 'getEntries'],
} as const;

export const HTML_REDIRECTS: ReadonlyArray<readonly [string, string]> = [
  ['innerHTML', 'innerText'],
  ['outerHTML', 'outerText'],
  ['insertAdjacentHTML', 'insertAdjacentText'],
];

export const DANGEROUS_ELEMENT_PROPS = ['src', 'srcdoc', 'data', 'href', 'innerHTML', 'codebase', 'archive'];
const DANGEROUS_ELEMENTS = ['HTMLIFrameElement', 'HTMLObjectElement', 'HTMLEmbedElement'];

const FROZEN_PROTOTYPES = ['Object', 'Array', 'Function', 'String', 'Number', 'Boolean', 'Date', 'RegExp', 'Error'];

// Once per page, whichever copy of this file applies it: the mark lives on the window itself.
const APPLIED_MARK = Symbol.for('@orucloud/fw/sanity-base-applied');

function blocked(message = BLOCKED): Error {
  return new Error(message);
}

/** The option global the native host's boot script may set; anything but the exact shape is ignored. */
export function readOptionGlobal(win: object): boolean {
  const d = Object.getOwnPropertyDescriptor(win, '__fwSanity');
  if (!d) return false;
  let reason: string | undefined;
  if (!('value' in d)) reason = 'accessor property';
  else if (d.writable) reason = 'writable';
  else if (d.configurable) reason = 'configurable';
  else if (typeof d.value !== 'object' || d.value === null) reason = 'value is not an object';
  else if (!Object.isFrozen(d.value)) reason = 'value is not frozen';
  else {
    const flag = Object.getOwnPropertyDescriptor(d.value, 'allowJsonReplacer');
    if (!flag || !('value' in flag) || flag.value !== true) reason = 'allowJsonReplacer is not true';
  }
  if (reason) {
    console.warn(`[SECURITY] sanity option global __fwSanity ignored: ${reason}`);
    return false;
  }
  return true;
}

class Pass {
  readonly steps: string[] = [];
  readonly failures: ApplyFailure[] = [];

  fail(step: string, target: string, e: unknown, prefix: string): void {
    const message = errorMessage(e);
    console.warn(`${prefix} ${target}:`, message);
    this.failures.push({ step, target, message });
  }

  /** Replaces a property by a non-configurable accessor that refuses both reading's result and writing. */
  block(step: string, obj: object, objName: string, prop: string): void {
    const target = `${objName}.${prop}`;
    try {
      const prev = Object.getOwnPropertyDescriptor(obj, prop);
      const refuse = function blockedCall(): never {
        warnBlocked('call', target);
        throw blocked();
      };
      Object.defineProperty(obj, prop, {
        configurable: false,
        enumerable: prev ? !!prev.enumerable : false,
        get() {
          warnBlocked('get', target);
          return refuse;
        },
        set(_value: unknown) {
          warnBlocked('set', target);
          throw blocked();
        },
      });
    } catch (e) {
      this.fail(step, target, e, 'Cannot block');
    }
  }

  blockTable(step: string, obj: object, objName: string, names: readonly string[]): void {
    for (const name of names) this.block(step, obj, objName, name);
  }
}

function freezePrototypes(win: Bag, pass: Pass): void {
  const step = 'freezePrototypes';
  for (const name of FROZEN_PROTOTYPES) {
    const ctor = win[name] as { prototype?: object } | undefined;
    const proto = ctor?.prototype;
    if (!proto) continue;
    try {
      if (name === 'Object') {
        const prev = Object.getOwnPropertyDescriptor(proto, '__proto__');
        Object.defineProperty(proto, '__proto__', {
          configurable: false,
          enumerable: false,
          get: prev?.get,
          set(_value: unknown) {
            warnBlocked('set', 'prototype.__proto__');
            throw blocked();
          },
        });
      }
      Object.defineProperty(proto, 'constructor', { writable: false, configurable: false });
      Object.freeze(proto);
    } catch (e) {
      pass.fail(step, `${name}.prototype`, e, 'Cannot freeze prototype:');
    }
  }
  pass.steps.push(step);
}

function htmlRedirect(win: Bag, pass: Pass): void {
  const step = 'htmlRedirect';
  const proto = (win.Element as { prototype: object }).prototype;
  for (const [from, to] of HTML_REDIRECTS) {
    const target = `Element.prototype.${from}`;
    try {
      const prev = Object.getOwnPropertyDescriptor(proto, from);
      if (from === 'insertAdjacentHTML') {
        Object.defineProperty(proto, from, {
          configurable: false,
          enumerable: prev ? !!prev.enumerable : true,
          writable: false,
          value: function insertAdjacentHTML(this: Element, position: InsertPosition, text: string) {
            return this.insertAdjacentText(position, text);
          },
        });
        continue;
      }
      Object.defineProperty(proto, from, {
        configurable: false,
        enumerable: prev ? !!prev.enumerable : true,
        get: prev?.get,
        set(this: Bag & Node, value: unknown) {
          // Elements outside HTML (SVG, MathML) have no innerText/outerText: write text instead.
          if (to in this) this[to] = value;
          else if (to === 'innerText') this.textContent = String(value);
          else (this as unknown as ChildNode).replaceWith(String(value));
        },
      });
    } catch (e) {
      pass.fail(step, target, e, 'Cannot redirect');
    }
  }
  pass.steps.push(step);
}

function lockDocumentDomain(doc: Document, pass: Pass): void {
  const target = 'document.domain';
  try {
    let getter: (() => unknown) | undefined;
    for (let o: object | null = doc; o && !getter; o = Object.getPrototypeOf(o)) {
      getter = Object.getOwnPropertyDescriptor(o, 'domain')?.get;
    }
    Object.defineProperty(doc, 'domain', {
      configurable: false,
      enumerable: true,
      get() {
        return getter?.call(doc);
      },
      set(_value: unknown) {
        warnBlocked('set', target);
        throw blocked();
      },
    });
    pass.steps.push(target);
  } catch (e) {
    pass.fail(target, target, e, 'Cannot block');
  }
}

function defineFixed(obj: object, name: string, value: unknown): void {
  Object.defineProperty(obj, name, { value, writable: false, configurable: false, enumerable: false });
}

function wrapTimingFunctions(win: Bag, pass: Pass): void {
  const step = 'wrapTimingFunctions';
  for (const name of ['setTimeout', 'setInterval']) {
    const real = win[name] as (...args: unknown[]) => unknown;
    if (typeof real !== 'function') continue;
    try {
      defineFixed(win, name, function (this: unknown, handler: unknown, ...rest: unknown[]) {
        if (typeof handler === 'string') {
          warnBlocked('string execution', `window.${name}`);
          throw blocked();
        }
        return real.call(win, handler, ...rest);
      });
    } catch (e) {
      pass.fail(step, `window.${name}`, e, 'Cannot block');
    }
  }
  const raf = win.requestAnimationFrame as ((cb: unknown) => number) | undefined;
  if (typeof raf === 'function') {
    try {
      defineFixed(win, 'requestAnimationFrame', function (callback: unknown) {
        if (typeof callback === 'string') {
          warnBlocked('string execution', 'window.requestAnimationFrame');
          return undefined;
        }
        return raf.call(win, callback);
      });
    } catch (e) {
      pass.fail(step, 'window.requestAnimationFrame', e, 'Cannot block');
    }
  }
  pass.steps.push(step);
}

function blockJSONParsing(win: Bag, pass: Pass, allowReplacer: boolean): void {
  const step = 'blockJSONParsing';
  const json = win.JSON as JSON;
  const parse = json.parse;
  const stringify = json.stringify;
  try {
    defineFixed(json, 'parse', function parseWithoutReviver(text: string, reviver?: unknown) {
      if (typeof reviver === 'function') {
        warnBlocked('with reviver', 'JSON.parse');
        throw blocked();
      }
      return parse(text);
    });
    defineFixed(json, 'stringify', function stringifyChecked(value: unknown, replacer?: unknown, space?: string | number) {
      if (typeof replacer === 'function' && !allowReplacer) {
        warnBlocked('with replacer function', 'JSON.stringify');
        throw blocked();
      }
      return stringify(value, replacer as (number | string)[], space);
    });
    Object.freeze(json);
  } catch (e) {
    pass.fail(step, 'JSON', e, 'Cannot block');
  }
  pass.steps.push(step);
  if (allowReplacer) pass.steps.push('relax:allowJsonReplacer');
}

function blockDangerousElements(win: Bag, pass: Pass): void {
  const step = 'blockDangerousElements';
  for (const ctorName of DANGEROUS_ELEMENTS) {
    const proto = (win[ctorName] as { prototype?: object } | undefined)?.prototype;
    if (!proto) continue;
    for (const prop of DANGEROUS_ELEMENT_PROPS) {
      const target = `${ctorName}.prototype.${prop}`;
      try {
        let getter: (() => unknown) | undefined;
        for (let o: object | null = proto; o && !getter; o = Object.getPrototypeOf(o)) {
          getter = Object.getOwnPropertyDescriptor(o, prop)?.get;
        }
        Object.defineProperty(proto, prop, {
          configurable: false,
          enumerable: true,
          get(this: unknown) {
            return getter?.call(this);
          },
          set(_value: unknown) {
            warnBlocked('set', target);
            throw blocked();
          },
        });
      } catch (e) {
        pass.fail(step, target, e, 'Cannot block');
      }
    }
  }
  pass.steps.push(step);
}

function disableDebugger(win: Bag, pass: Pass): void {
  const step = 'disableDebugger';
  try {
    defineFixed(win, 'debugger', function debuggerHook() {
      warnBlocked('call', 'window.debugger');
    });
  } catch (e) {
    pass.fail(step, 'window.debugger', e, 'Cannot block');
  }
  const errorCtor = win.Error as { stackTraceLimit?: number };
  if ('stackTraceLimit' in errorCtor) {
    try {
      errorCtor.stackTraceLimit = STACK_TRACE_LIMIT;
    } catch (e) {
      pass.fail(step, 'Error.stackTraceLimit', e, 'Cannot block');
    }
  }
  pass.steps.push(step);
}

function blockPerformanceAPIs(win: Bag, pass: Pass): void {
  const step = 'blockPerformanceAPIs';
  const date = win.Date as DateConstructor;
  const now = date.now;
  try {
    defineFixed(date, 'now', function coarseNow() {
      const t = now.call(date);
      return t - (t % TIME_RESOLUTION_MS);
    });
  } catch (e) {
    pass.fail(step, 'Date.now', e, 'Cannot block');
  }
  pass.steps.push(step);
}

function blockMathRandom(win: Bag, pass: Pass): void {
  const step = 'blockMathRandom';
  try {
    defineFixed(win.Math as object, 'random', function random(): never {
      warnBlocked('call', 'Math.random');
      throw blocked(`${BLOCKED}: use crypto.getRandomValues instead`);
    });
  } catch (e) {
    pass.fail(step, 'Math.random', e, 'Cannot block');
  }
  pass.steps.push(step);
}

/** Applies the base tier once per page and returns what it did. */
export function applyBase(options?: BaseOptions): ApplyReport {
  const win = globalThis as unknown as Bag;
  const doc = win.document as Document | undefined;
  if (typeof win.window !== 'object' || !doc) {
    return { applied: false, reason: 'non-browser-realm', steps: [], failures: [] };
  }
  if (Object.getOwnPropertyDescriptor(win, APPLIED_MARK)) {
    return { applied: false, reason: 'already-applied', steps: [], failures: [] };
  }
  Object.defineProperty(win, APPLIED_MARK, { value: true, writable: false, configurable: false, enumerable: false });

  // Read the option global even when the argument already asks, so that a bad one is warned.
  const fromGlobal = readOptionGlobal(win);
  const allowReplacer = options?.allowJsonReplacer === true || fromGlobal;

  const pass = new Pass();
  freezePrototypes(win, pass);
  pass.blockTable('window', win, 'window', DENYLIST.window);
  pass.steps.push('window');
  pass.blockTable('document', doc, 'document', DENYLIST.document);
  pass.steps.push('document');
  const element = win.Element as { prototype: object } | undefined;
  if (element) pass.blockTable('Element.prototype', element.prototype, 'Element.prototype', DENYLIST.element);
  const range = win.Range as { prototype: object } | undefined;
  if (range) pass.blockTable('Element.prototype', range.prototype, 'Range.prototype', DENYLIST.range);
  pass.steps.push('Element.prototype');
  pass.blockTable('history', win.history as object, 'history', DENYLIST.history);
  pass.steps.push('history');
  if (win.performance) {
    pass.blockTable('performance', win.performance as object, 'performance', DENYLIST.performance);
    pass.steps.push('performance');
  }
  if (win.crypto) {
    pass.blockTable('crypto', win.crypto as object, 'crypto', DENYLIST.crypto);
    pass.steps.push('crypto');
  }
  htmlRedirect(win, pass);
  lockDocumentDomain(doc, pass);
  wrapTimingFunctions(win, pass);
  blockJSONParsing(win, pass, allowReplacer);
  blockDangerousElements(win, pass);
  disableDebugger(win, pass);
  blockPerformanceAPIs(win, pass);
  blockMathRandom(win, pass);
  return { applied: true, steps: pass.steps, failures: pass.failures };
}
