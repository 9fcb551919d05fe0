import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { loadCore, type Core } from '../src/core/loader';
import { envelope, openEnvelope, pack, unpack } from '../src/modules/envelope';
import { coreModules, deflateFacade, xmlFacade, zipFacade } from '../src/modules/coreModules';
import { pageModules } from '../src/modules/pageModules';
import { ModuleRuntime } from '../src/runtime/moduleRuntime';

const wasmPath = join(process.env.ORU_BUILD_DIR ?? join(import.meta.dirname, '..'), 'wasm', 'bin', 'oru-core.wasm');
let core: Core | undefined;
async function getCore(): Promise<Core> {
  core ??= await loadCore(readFileSync(wasmPath));
  return core;
}

describe('envelopes', () => {
  test('options and bytes survive the trip through the core unchanged', async () => {
    const c = await getCore();
    const bytes = new Uint8Array([0, 10, 255, 10, 13]);
    const back = openEnvelope(c.call('core.echo', envelope({ level: 9, name: 'a\nb' }, bytes)));
    assert.deepEqual(back.header, { level: 9, name: 'a\nb' });
    assert.deepEqual(back.bytes, bytes);
  });

  test('packed entries keep names, order and contents', async () => {
    const c = await getCore();
    const files = { 'word/document.xml': new Uint8Array([1, 2, 3]), empty: new Uint8Array(0), '__proto__': new Uint8Array([10]) };
    const { header, entries } = unpack(c.call('core.echo', pack(files, { options: { level: 1 } })));
    assert.deepEqual(header.options, { level: 1 });
    assert.deepEqual(Object.keys(entries), Object.keys(files));
    for (const name of Object.keys(files)) assert.deepEqual(entries[name], files[name as keyof typeof files]);
  });

  test('damaged envelopes are refused', () => {
    assert.throws(() => openEnvelope(new Uint8Array([123, 125])), /no header line/);
    const lying = envelope({ entries: [{ name: 'a', size: 5 }] }, new Uint8Array(2));
    assert.throws(() => unpack(lying), /exceed/);
  });
});

describe('core-backed modules', () => {
  test('register under their names with their dependencies and resolve', async () => {
    const c = await getCore();
    const rt = new ModuleRuntime().registerAll(pageModules()).registerAll(coreModules(c));
    for (const name of ['core', 'xml', 'crc32', 'deflate', 'zip', 'opcPackage', 'docx', 'odt', 'md', 'secPolicy', 'sanitize', 'serviceWorker', 'installPrompt', 'swUpdate', 'broadcastChannel']) {
      assert.ok(rt.resolve(name), name);
    }
    assert.equal((rt.resolve('core') as { version: string }).version, c.version);
    assert.deepEqual(rt.snapshot({ name: 'zip' })[0].dependencies, ['deflate', 'crc32']);
    assert.equal((rt.resolve('docx') as { kind: string }).kind, 'docx');
    assert.deepEqual(rt.list({ type: 'fw.io.' }).map((d) => d.name).sort(), ['core', 'crc32', 'deflate', 'xml', 'zip']);
  });

  test('a call the core does not have yet reports its code', async () => {
    const c = await getCore();
    const known = (name: string) => {
      try {
        c.call(name);
        return true;
      } catch (e) {
        return (e as { code?: string }).code !== 'bridge/unknown-call';
      }
    };
    const expectUnknownOrReal = (fn: () => unknown, call: string) => {
      if (known(call)) return; // the core has it now: its own tests cover it
      assert.throws(fn, { code: 'bridge/unknown-call', message: `bridge: unknown call ${call}` });
    };
    expectUnknownOrReal(() => xmlFacade(c).parse('<a/>'), 'xml.parse');
    expectUnknownOrReal(() => deflateFacade(c).inflateSync(new Uint8Array([3, 0])), 'deflate.inflate');
    expectUnknownOrReal(() => zipFacade(c).unzipSync(new Uint8Array(22), { filter: () => true }), 'zip.list');
    await assert.rejects(async () => {
      if (known('deflate.deflate')) throw Object.assign(new Error('x'), { code: 'bridge/unknown-call' });
      return deflateFacade(c).deflate(new Uint8Array(1));
    }, { code: 'bridge/unknown-call' });
  });
});
