// The parts of the lockdown that need no page: the base tier's refusal outside a page, harden,
// and the WebAssembly gate (this file poisons its own process's WebAssembly, so it runs alone).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { loadCore } from '../src/core/loader';
import { applyBase, readOptionGlobal } from '../src/runtime/sanity/base';
import { harden } from '../src/runtime/sanity/harden';
import * as gate from '../src/runtime/sanity/wasm-gate';
import { coreWasmPath } from './support/paths';

const EMPTY = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);

test('outside a page the base tier does not apply', () => {
  assert.deepEqual(applyBase(), { applied: false, reason: 'non-browser-realm', steps: [], failures: [] });
});

test('the option global counts only in its exact shape; anything else is warned and ignored', () => {
  const fixed = (value: unknown, extra: PropertyDescriptor = {}) =>
    Object.defineProperty({}, '__fwSanity', { value, writable: false, configurable: false, ...extra });
  const rows: Array<[string, object, boolean, string | null]> = [
    ['absent', {}, false, null],
    ['valid', fixed(Object.freeze({ allowJsonReplacer: true })), true, null],
    ['accessor', Object.defineProperty({}, '__fwSanity', { get: () => Object.freeze({ allowJsonReplacer: true }) }), false, 'accessor property'],
    ['writable', fixed(Object.freeze({ allowJsonReplacer: true }), { writable: true }), false, 'writable'],
    ['configurable', fixed(Object.freeze({ allowJsonReplacer: true }), { configurable: true }), false, 'configurable'],
    ['null', fixed(null), false, 'value is not an object'],
    ['text', fixed('yes'), false, 'value is not an object'],
    ['not frozen', fixed({ allowJsonReplacer: true }), false, 'value is not frozen'],
    ['truthy but not true', fixed(Object.freeze({ allowJsonReplacer: 1 })), false, 'allowJsonReplacer is not true'],
    ['inherited flag', fixed(Object.freeze(Object.create({ allowJsonReplacer: true }))), false, 'allowJsonReplacer is not true'],
  ];
  const realWarn = console.warn;
  try {
    for (const [name, win, valid, reason] of rows) {
      const warnings: string[] = [];
      console.warn = (...a: unknown[]) => void warnings.push(a.join(' '));
      assert.equal(readOptionGlobal(win), valid, name);
      assert.deepEqual(warnings, reason ? [`[SECURITY] sanity option global __fwSanity ignored: ${reason}`] : [], name);
    }
  } finally {
    console.warn = realWarn;
  }
});

test('harden freezes the whole graph without calling getters', () => {
  let getterCalls = 0;
  class Thing {
    inner = { list: [1, { deep: true }], map: new Map() };
  }
  const shared = { s: 1 };
  const target = Object.defineProperty(new Thing(), 'lazy', { get: () => (getterCalls++, shared), enumerable: true });
  const sym = Symbol('k');
  (target as unknown as Record<symbol, unknown>)[sym] = { viaSymbol: {} };
  const fn = function named() {};
  (target as unknown as Record<string, unknown>).fn = fn;
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  (target as unknown as Record<string, unknown>).cyclic = cyclic;
  assert.equal(harden(target), target);
  for (const o of [target, target.inner, target.inner.list, target.inner.list[1], (target as unknown as Record<symbol, { viaSymbol: object }>)[sym].viaSymbol, fn, fn.prototype, cyclic, Thing.prototype]) {
    assert.ok(Object.isFrozen(o));
  }
  assert.equal(getterCalls, 0);
  assert.equal(harden(5), 5);
  assert.equal(harden(null), null);
});

test('the WebAssembly gate', async () => {
  // Before capture: nothing to poison with, nothing to compile with.
  assert.throws(() => gate.poisonSyncConstructors(), { message: 'lockdown: wasm gate must capture the real evaluators before poisoning' });
  const cap = gate.issueCapability();
  assert.equal(gate.issueCapability(), cap);
  assert.ok(Object.isFrozen(cap));
  assert.throws(() => gate.compile(cap, EMPTY), { message: 'lockdown: wasm gate not initialised' });

  assert.equal(gate.captureRealEvaluators({}), false);
  assert.equal(gate.captureRealEvaluators(), true);
  gate.poisonSyncConstructors();
  assert.throws(() => new WebAssembly.Module(EMPTY), { message: 'lockdown: evaluator removed' });
  assert.throws(() => new (WebAssembly.Instance as unknown as new () => unknown)(), { message: 'lockdown: evaluator removed' });
  assert.equal(WebAssembly.validate(EMPTY), true);
  assert.ok(new WebAssembly.Memory({ initial: 1 }));
  // Capturing again keeps the real ones, not the poisoned slots.
  gate.captureRealEvaluators();

  for (const wrong of [undefined, {}, Object.freeze(Object.create(null))]) {
    assert.throws(() => gate.compile(wrong, EMPTY), { message: 'lockdown: WebAssembly compilation requires the fw wasm capability' });
    assert.throws(() => gate.moduleImports(wrong, {} as WebAssembly.Module), /requires the fw wasm capability/);
  }
  const module = await gate.compile(cap, EMPTY);
  assert.deepEqual(gate.moduleImports(cap, module), []);
  assert.ok(await gate.instantiate(cap, module, {}));

  // The core loads through the gate even with the synchronous constructors poisoned.
  const wasm = readFileSync(coreWasmPath());
  const core = await loadCore(await gate.compile(cap, wasm), undefined, (m, imports) => gate.instantiate(cap, m, imports));
  assert.match(core.version, /^\d+\.\d+\.\d+/);

  gate.assertByteSource({ fetchBytes: () => null });
  gate.arm();
  gate.assertByteSource({ baseUrl: 'https://x/' });
  assert.throws(() => gate.assertByteSource({ fetchBytes: undefined }), {
    message: 'lockdown: wasmRuntime opts.fetchBytes is neutralised under lockdown (test-only seam); thread an absolute base URL instead',
  });
});

test('poisoning that cannot take effect is reported', () => {
  const frozenRealm = { WebAssembly: Object.freeze({ Module: function Module() {}, Instance: function Instance() {} }) } as unknown as { WebAssembly: typeof WebAssembly };
  gate.captureRealEvaluators();
  assert.throws(() => gate.poisonSyncConstructors(frozenRealm), /failed to poison WebAssembly.Module \(namespace already hardened\?\) — the synchronous compile path is OPEN/);
});
