// The core-backed page modules over the real core: their framings match the core's calls (checked
// against node's own zlib where it can speak the same format), their options and errors reach the
// caller, and calls the core does not have yet report "bridge/unknown-call".
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import * as zlib from 'node:zlib';

import { loadCore, type Core } from '../src/core/loader';
import { envelope, openEnvelope, pack, unpack } from '../src/modules/envelope';
import {
  adapterFacade, coreModules, crc32Combine, crc32Facade, deflateFacade, mdFacade, opcPackageFacade, xmlFacade, zipFacade,
} from '../src/modules/coreModules';
import { FrameReader, FrameWriter } from '../src/modules/frame';
import { pageModules } from '../src/modules/pageModules';
import { ModuleRuntime } from '../src/runtime/moduleRuntime';
import { coreWasmPath } from './support/paths';

const wasmPath = coreWasmPath();
let core: Core | undefined;
async function getCore(): Promise<Core> {
  core ??= await loadCore(readFileSync(wasmPath));
  return core;
}

const enc = new TextEncoder();
/** Text that compresses well but not trivially, n bytes long. */
function sample(n: number): Uint8Array {
  const words = ['alpha ', 'beta ', 'gamma ', 'delta ', 'epsilon\n'];
  const out = new Uint8Array(n);
  let at = 0;
  for (let i = 0; at < n; i = (i * 7 + 3) % 11) {
    const w = enc.encode(words[i % words.length]);
    out.set(w.subarray(0, n - at), at);
    at += w.length;
  }
  return out;
}

describe('envelopes and frames', () => {
  test('options and bytes survive the trip through the core unchanged', async () => {
    const c = await getCore();
    const bytes = new Uint8Array([0, 10, 255, 10, 13]);
    const back = openEnvelope(c.call('core.echo', envelope({ level: 9, name: 'a\nb' }, bytes)));
    assert.deepEqual(back.header, { level: 9, name: 'a\nb' });
    assert.deepEqual(back.bytes, bytes);
    const files = { 'word/document.xml': new Uint8Array([1, 2, 3]), empty: new Uint8Array(0), '__proto__': new Uint8Array([10]) };
    const { header, entries } = unpack(c.call('core.echo', pack(files, { options: { level: 1 } })));
    assert.deepEqual(header.options, { level: 1 });
    assert.deepEqual(Object.keys(entries), Object.keys(files));
  });

  test('damaged envelopes are refused', () => {
    assert.throws(() => openEnvelope(new Uint8Array([123, 125])), /no header line/);
    assert.throws(() => unpack(envelope({ entries: [{ name: 'a', size: 5 }] }, new Uint8Array(2))), /exceed/);
  });

  test('frame fields are little-endian and refuse what does not fit', () => {
    const bytes = new FrameWriter().u8(7).le(0x0102, 2).le(2 ** 40 + 5, 8).i64(-2).text('é', 2).finish();
    assert.deepEqual([...bytes], [7, 2, 1, 5, 0, 0, 0, 0, 1, 0, 0, 0xfe, 255, 255, 255, 255, 255, 255, 255, 2, 0, 0xc3, 0xa9]);
    const r = new FrameReader(bytes, 'test');
    assert.deepEqual([r.le(1), r.le(2), r.le(8)], [7, 0x0102, 2 ** 40 + 5]);
    assert.throws(() => new FrameWriter().le(256, 1), RangeError);
    assert.throws(() => new FrameWriter().le(-1, 4), RangeError);
    assert.throws(() => new FrameWriter().text('x'.repeat(70000), 2), RangeError);
    assert.throws(() => new FrameReader(new Uint8Array(3), 'zip').le(4), /truncated zip call output/);
  });
});

describe('crc32', () => {
  test('the accumulator gives the CRC-32 of everything appended, however it is split', async () => {
    const crc = crc32Facade(await getCore());
    assert.equal(crc.create().get(), 0);
    assert.equal(crc.create().append(enc.encode('123456789')).get(), 0xcbf43926);
    const data = sample(100_000);
    const whole = zlib.crc32(data);
    for (const cuts of [[1], [50_000], [0, 7, 7, 65_536], [99_999]]) {
      const acc = crc.create();
      let from = 0;
      for (const cut of [...cuts, data.length]) {
        acc.append(data.subarray(from, cut));
        from = cut;
      }
      assert.equal(acc.get(), whole, `cuts ${cuts}`);
    }
    assert.equal(crc.create().append([0x61, 0x62, 0x63]).get(), zlib.crc32('abc'));
  });

  test('combining CRCs matches the CRC of the concatenation', () => {
    const a = sample(1000);
    const b = sample(3333).map((x) => x ^ 0x5a);
    const both = new Uint8Array([...a, ...b]);
    assert.equal(crc32Combine(zlib.crc32(a), zlib.crc32(b), b.length), zlib.crc32(both));
    assert.equal(crc32Combine(zlib.crc32(a), 0, 0), zlib.crc32(a));
  });
});

describe('deflate', () => {
  test('compresses raw DEFLATE that zlib reads, and reads what zlib writes', async () => {
    const d = deflateFacade(await getCore());
    const data = sample(70_000);
    for (const options of [{}, { level: 0 }, { level: 1 }, { level: 9, lazy: true }, { level: 6, mem: 1 }, { level: 42 }]) {
      const packed = d.deflateSync(data, options);
      assert.deepEqual(new Uint8Array(zlib.inflateRawSync(packed)), data, JSON.stringify(options));
      assert.deepEqual(d.inflateSync(packed), data);
    }
    assert.ok(d.deflateSync(data, { level: 0 }).length > data.length, 'level 0 stores');
    assert.ok(d.deflateSync(data, { level: 9 }).length < data.length / 5, 'level 9 compresses');
    assert.deepEqual(d.inflateSync(zlib.deflateRawSync(data, { level: 9 })), data);
    assert.deepEqual(await d.inflate(await d.deflate(data)), data);
  });

  test('a preset dictionary is used both ways', async () => {
    const d = deflateFacade(await getCore());
    const dictionary = sample(4000);
    const data = sample(3000);
    const packed = d.deflateSync(data, { dictionary });
    assert.ok(packed.length < d.deflateSync(data).length);
    assert.deepEqual(new Uint8Array(zlib.inflateRawSync(packed, { dictionary })), data);
    assert.deepEqual(d.inflateSync(packed, { dictionary }), data);
  });

  test('maxOutput and a caller buffer bound the output with their own errors', async () => {
    const d = deflateFacade(await getCore());
    const data = sample(5000);
    const packed = d.deflateSync(data);
    assert.deepEqual(d.inflateSync(packed, { maxOutput: 5000 }), data);
    assert.throws(() => d.inflateSync(packed, { maxOutput: 4999 }), { code: 'EMAXOUT', errno: 7 });
    assert.deepEqual(d.inflateSync(d.deflateSync(new Uint8Array(0)), { maxOutput: 0 }), new Uint8Array(0));

    const exact = new Uint8Array(5000);
    const view = d.inflateSync(packed, { out: exact });
    assert.equal(view.buffer, exact.buffer);
    assert.deepEqual(view, data);
    const roomy = new Uint8Array(6000).fill(9);
    assert.equal(d.inflateSync(packed, { out: roomy }).length, 5000);
    assert.equal(roomy[5000], 9, 'the rest of the buffer is left alone');
    assert.throws(() => d.inflateSync(packed, { out: new Uint8Array(4999) }), { code: 'EBADSTREAM', message: 'output exceeds provided buffer' });
    assert.throws(() => d.inflateSync(packed, { out: new Uint8Array(6000), maxOutput: 100 }), { code: 'EMAXOUT' });
    assert.throws(() => d.inflateSync(packed, { onEnd: () => undefined } as never), TypeError);
  });

  test('damaged input fails with the codec E-codes', async () => {
    const d = deflateFacade(await getCore());
    const packed = d.deflateSync(sample(5000));
    assert.deepEqual(d.inflateSync(new Uint8Array(0)), new Uint8Array(0));
    assert.throws(() => d.inflateSync(packed.subarray(0, packed.length - 3)), { code: 'EEOF', errno: 0 });
    assert.throws(() => d.inflateSync(new Uint8Array([0x07])), { code: 'EBADBLOCK' });
    await assert.rejects(d.inflate(new Uint8Array([0x07])), { code: 'EBADBLOCK' });
  });
});

describe('zip', () => {
  const text = (s: string) => enc.encode(s);

  test('writes a file map with folders and own options, and reads it back in order', async () => {
    const z = zipFacade(await getCore());
    const big = sample(20_000);
    const archive = z.zipSync(
      { 'mimetype': [text('application/x-test'), { level: 0 }], 'word': { 'document.xml': big, 'media': { 'a.bin': new Uint8Array([1, 2]) } }, ['__proto__']: text('p') },
      { level: 9, mtime: Date.UTC(2020, 4, 17, 12, 34, 56) },
    );
    const seen: Array<{ name: string; compression: number; originalSize: number }> = [];
    const all = z.unzipSync(archive, { filter: (e) => (seen.push(e), true) });
    assert.deepEqual(Object.keys(all), ['mimetype', 'word/', 'word/document.xml', 'word/media/', 'word/media/a.bin', '__proto__']);
    assert.equal(Object.getPrototypeOf(all), null);
    assert.deepEqual(all['word/document.xml'], big);
    assert.deepEqual(all['__proto__'], text('p'));
    assert.deepEqual(all['word/'], new Uint8Array(0));
    assert.deepEqual(seen.map((e) => [e.name, e.compression]), [
      ['mimetype', 0], ['word/', 8], ['word/document.xml', 8], ['word/media/', 8], ['word/media/a.bin', 8], ['__proto__', 8],
    ]);
    assert.equal(seen[2].originalSize, big.length);
    // The first local header: stored, named "mimetype", the time and date of mtime.
    const view = new DataView(archive.buffer, archive.byteOffset);
    assert.equal(view.getUint32(0, true), 0x04034b50);
    assert.equal(view.getUint16(8, true), 0);
    assert.equal(view.getUint32(10, true), ((2020 - 1980) << 25 | 5 << 21 | 17 << 16 | 12 << 11 | 34 << 5 | 28) >>> 0);
    assert.equal(new TextDecoder().decode(archive.subarray(30, 38)), 'mimetype');
    assert.deepEqual(await z.unzip(await z.zip({ a: text('x') })), Object.assign(Object.create(null), { a: text('x') }));
  });

  test('the filter picks entries before their data is read, and its errors reach the caller', async () => {
    const z = zipFacade(await getCore());
    const archive = z.zipSync({ keep: text('yes'), skip: text('no'), also: text('yes too') });
    assert.deepEqual(Object.keys(z.unzipSync(archive, { filter: (e) => e.name !== 'skip' })), ['keep', 'also']);
    assert.deepEqual(Object.keys(z.unzipSync(archive, { filter: () => false })), []);
    const mine = new Error('too many entries');
    assert.throws(() => z.unzipSync(archive, { filter: () => { throw mine; } }), (e) => e === mine);
  });

  test('limits, unsafe names and damage fail with the E-codes', async () => {
    const z = zipFacade(await getCore());
    const archive = z.zipSync({ a: sample(1000), b: sample(1000) });
    assert.equal(Object.keys(z.unzipSync(archive, { maxOutput: 2000 })).length, 2);
    assert.throws(() => z.unzipSync(archive, { maxOutput: 1999 }), { code: 'EMAXOUT' });
    const evil = z.zipSync({ '../evil.txt': text('x') });
    assert.throws(() => z.unzipSync(evil), { code: 'EUNSAFEPATH' });
    assert.throws(() => z.unzipSync(evil, { filter: () => true }), { code: 'EUNSAFEPATH' });
    assert.deepEqual(Object.keys(z.unzipSync(evil, { safe: false })), ['../evil.txt']);
    const damaged = archive.slice();
    damaged[40] ^= 0xff; // inside the first entry's data
    assert.throws(() => z.unzipSync(damaged), { code: /^E[A-Z]+$/ });
    assert.throws(() => z.unzipSync(new Uint8Array(10)), { code: /^E[A-Z]+$/ });
    assert.throws(() => z.zipSync({ a: text('x') }, { mtime: Date.UTC(1970, 0, 1) }), { code: 'EBADDATE' });
  });

  test('options the module does not offer are refused, not dropped', async () => {
    const z = zipFacade(await getCore());
    assert.throws(() => z.zipSync({ a: text('x') }, { comment: 'c' } as never), /entry option comment/);
    assert.throws(() => z.zipSync({ a: [text('x'), { extra: {} }] } as never), /entry option extra/);
    assert.throws(() => z.zipSync({ a: 'text' } as never), /must be a byte array/);
    assert.throws(() => z.unzipSync(new Uint8Array(22), { filter: 'x' } as never), TypeError);
  });
});

describe('xml and md', () => {
  test('xml parses and serializes element records', async () => {
    const xml = xmlFacade(await getCore());
    const root = xml.parse('<w:document xmlns:w="urn:w"><w:body><w:p a="1 &amp; 2">Hi</w:p></w:body></w:document>');
    assert.equal(root.name, 'w:document');
    assert.deepEqual(root.children[0], xml.el('w:body', {}, [xml.el('w:p', { a: '1 & 2' }, [xml.text('Hi')])]));
    assert.equal(
      xml.serialize(root),
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<w:document xmlns:w="urn:w"><w:body><w:p a="1 &amp; 2">Hi</w:p></w:body></w:document>',
    );
    assert.equal(xml.serializeNode(xml.text('a<b')), 'a&lt;b');
    assert.throws(() => xml.parse('<a><b></a>'), { code: 'xml/parse-error' });
  });

  test('md parses to a tree and renders HTML with its options', async () => {
    const md = mdFacade(await getCore());
    const tree = md.parse('# Title\n\n*a*') as { type: string; children: Array<{ type: string; level?: number }> };
    assert.equal(tree.type, 'document');
    assert.deepEqual(tree.children.map((c) => [c.type, c.level]), [['heading', 1], ['paragraph', undefined]]);
    assert.equal(md.renderHtml('*a* "b"'), '<p><em>a</em> &quot;b&quot;</p>\n');
    assert.equal(md.renderHtml('*a* "b"', { smart: true }), '<p><em>a</em> \u201cb\u201d</p>\n');
    assert.throws(() => md.parse('>'.repeat(50), { maxDepth: 10 }), { code: 'md/limit-exceeded' });
    assert.throws(() => md.parse(undefined as never), { code: 'md/parse-not-string' });
  });

  test('md reads Markdown into a document behind a handle and writes it back', async (t) => {
    const c = await getCore();
    const md = mdFacade(c);
    const { handle: blank } = c.callJson<{ handle: number }>('doc.create', {
      body: [{ id: 'p1', type: 'paragraph', props: {}, inlines: [] }],
    });
    let read: { handle: number; losses: unknown[] };
    try {
      read = md.read('# Title\n\nSome *text*.\n', blank);
    } catch (e) {
      if ((e as { code?: string }).code !== 'bridge/unknown-call') throw e;
      t.skip('this core has no md.read yet');
      return;
    }
    assert.ok(Number.isInteger(read.handle) && read.handle !== blank);
    assert.ok(Array.isArray(read.losses));
    const written = md.write(read.handle);
    assert.equal(written.text, '# Title\n\nSome *text*.\n');
    assert.deepEqual(written.losses, []);
    assert.deepEqual(read.losses, []);
    assert.equal(md.renderMarkdown('Some _text_'), 'Some *text*\n');
    assert.throws(() => md.write(999_999), { code: 'bridge/unknown-handle' });
    assert.throws(() => md.read('x', 999_999), { code: 'bridge/unknown-handle' });
  });
});

describe('opcPackage', () => {
  const MAIN = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml';
  const OFFICE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument';
  function wordPackage(opc: ReturnType<typeof opcPackageFacade>) {
    const pkg = opc.empty();
    opc.setPart(pkg, '/word/document.xml', enc.encode('<w:document xmlns:w="urn:w"><w:body><w:p>t</w:p></w:body></w:document>'), MAIN);
    opc.setPart(pkg, '/word/media/image1.png', new Uint8Array([137, 80, 78, 71, 0, 255]));
    pkg.contentTypes.defaults.png = 'image/png';
    opc.setRels(pkg, '/', [{ Id: 'rId1', Type: OFFICE, Target: 'word/document.xml' }]);
    opc.setRels(pkg, '/word/document.xml', [
      { Id: 'rId1', Type: 'urn:image', Target: 'media/image1.png' },
      { Id: 'rId2', Type: 'urn:link', Target: 'https://example.com/', TargetMode: 'External' },
    ]);
    return pkg;
  }

  test('a package written and read back is the same record, with its parts in order', async () => {
    const c = await getCore();
    const opc = opcPackageFacade(c);
    const pkg = wordPackage(opc);
    const archive = opc.write(pkg, { mtime: Date.UTC(2021, 0, 2, 3, 4, 6) });
    const entries = zipFacade(c).unzipSync(archive);
    assert.deepEqual(Object.keys(entries), ['[Content_Types].xml', '_rels/.rels', 'word/_rels/document.xml.rels', 'word/document.xml', 'word/media/image1.png']);
    assert.equal(new DataView(archive.buffer, archive.byteOffset).getUint32(10, true), ((2021 - 1980) << 25 | 1 << 21 | 2 << 16 | 3 << 11 | 4 << 5 | 3) >>> 0);
    const back = opc.read(archive);
    assert.deepEqual(back, pkg);
    assert.deepEqual(Object.keys(back.parts), ['/word/document.xml', '/word/media/image1.png']);
  });

  test('limits and damage fail with the package codes', async () => {
    const c = await getCore();
    const opc = opcPackageFacade(c);
    const archive = opc.write(wordPackage(opc));
    assert.throws(() => opc.read(archive, { maxParts: 4 }), { code: 'opc/zip-bomb', message: 'OPC: too many parts in archive' });
    assert.equal(Object.keys(opc.read(archive, { maxParts: 5 }).parts).length, 2);
    assert.equal(Object.keys(opc.read(archive, { maxParts: 0 }).parts).length, 2);
    assert.throws(() => opc.read(archive, { maxUncompressed: 10 }), { code: 'opc/zip-bomb' });
    assert.throws(() => opc.read(archive, { maxDepth: 2 }), { code: 'opc/xml-too-deep' });
    assert.equal(Object.keys(opc.read(archive, { maxDepth: 3 }).parts).length, 2);
    assert.throws(() => opc.read(archive, { maxParts: -1 }), { code: 'opc/invalid-input' });
    assert.throws(() => opc.read(enc.encode('not a zip')), { code: 'opc/invalid-zip' });
    const bare = zipFacade(c).zipSync({ 'word/document.xml': enc.encode('<a/>') });
    assert.throws(() => opc.read(bare), { code: 'opc/missing-content-types' });
  });
});

describe('the module registry', () => {
  test('core-backed modules register under their names with their dependencies and resolve', async () => {
    const c = await getCore();
    const rt = new ModuleRuntime().registerAll(pageModules()).registerAll(coreModules(c));
    for (const name of ['core', 'xml', 'crc32', 'deflate', 'zip', 'opcPackage', 'docx', 'odt', 'md', 'secPolicy', 'sanitize', 'serviceWorker', 'installPrompt', 'swUpdate', 'broadcastChannel']) {
      assert.ok(rt.resolve(name), name);
    }
    assert.equal((rt.resolve('core') as { version: string }).version, c.version);
    assert.deepEqual(rt.snapshot({ name: 'zip' })[0].dependencies, ['deflate', 'crc32']);
    assert.equal((rt.resolve('docx') as { kind: string }).kind, 'docx');
    assert.deepEqual(rt.list({ type: 'fw.io.' }).map((d) => d.name).sort(), ['core', 'crc32', 'deflate', 'xml', 'zip']);
    const zip = rt.resolve('zip') as ReturnType<typeof zipFacade>;
    assert.deepEqual(zip.unzipSync(zip.zipSync({ a: enc.encode('b') })).a, enc.encode('b'));
  });

  test('facades of calls the core does not have yet report "bridge/unknown-call"', async () => {
    const c = await getCore();
    const has = (name: string) => {
      try {
        c.call(name);
        return true;
      } catch (e) {
        return (e as { code?: string }).code !== 'bridge/unknown-call';
      }
    };
    const pending: Array<[string, () => unknown]> = [
      ['docx.open', () => adapterFacade(c, 'docx').open(new Uint8Array(0), 'a.docx')],
      ['odt.save', () => adapterFacade(c, 'odt').save({}, {})],
    ];
    for (const [call, run] of pending) {
      if (has(call)) continue; // landed: its own facade test takes over
      assert.throws(run, { code: 'bridge/unknown-call', message: `bridge: unknown call ${call}` }, call);
    }
    // The calls the facades above speak are all there.
    for (const call of ['xml.parse', 'crc32.compute', 'deflate.deflateSync', 'deflate.inflateSync', 'zip.zipSync', 'zip.list', 'zip.unzipSync', 'md.parse', 'md.renderHtml', 'opcPackage.read', 'opcPackage.write']) {
      assert.ok(has(call), call);
    }
  });
});
