import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { CoreError, loadCore } from '../src/core/loader';
import { coreWasmPath } from './support/paths';

const wasmPath = coreWasmPath();

test('the core loads without glue and answers its version', async () => {
  const core = await loadCore(readFileSync(wasmPath));
  assert.match(core.version, /^\d+\.\d+\.\d+$/);
});

test('bytes cross the boundary unchanged, including NUL and large buffers', async () => {
  const core = await loadCore(readFileSync(wasmPath));
  const big = new Uint8Array(3 * 1024 * 1024).map((_, i) => (i * 7) & 0xff);
  assert.deepEqual(core.call('core.echo', big), big);
  assert.deepEqual(core.call('core.echo', new Uint8Array([0, 1, 0])), new Uint8Array([0, 1, 0]));
});

test('failures become CoreError with the code', async () => {
  const core = await loadCore(readFileSync(wasmPath));
  assert.throws(() => core.call('core.fail', 'boom'), (e: unknown) => {
    assert.ok(e instanceof CoreError);
    assert.equal(e.code, 'core/test-failure');
    assert.equal(e.message, 'core: boom');
    return true;
  });
  assert.throws(() => core.call('nope'), { code: 'bridge/unknown-call' });
});
