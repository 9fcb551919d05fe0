// The core-backed modules in a real page realm, under the lockdown and the host's headers: they
// resolve from the page's module runtime over the real .wasm, `zip` reads an archive this test
// builds by hand (with node's zlib), and `xml` parses and serializes a document.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as zlib from 'node:zlib';
import type { Browser, BrowserContext, Page } from 'playwright-core';

import { hasChromium, launchBrowser, servePage, type Served } from './support/browser';
import { bundleSupportScript, openHarness } from './support/harness_page';
import { inPage } from './support/in_page';

const skip = !hasChromium && 'no chromium';
let browser: Browser;
let served: Served;
let context: BrowserContext;
let page: Page;
const errors: string[] = [];

before(async () => {
  if (!hasChromium) return;
  browser = await launchBrowser();
  served = await servePage();
  context = await browser.newContext();
  context.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
  });
  page = await openHarness(context, served, 'core', await bundleSupportScript('core_harness.ts'));
});

after(async () => {
  await context?.close();
  await browser?.close();
  await served?.close();
});

/** A ZIP archive written field by field: stored and deflated entries, UTF-8 names. */
function makeZip(entries: Array<{ name: string; data: Buffer; deflate: boolean }>): Buffer {
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.from(e.name, 'utf8');
    const body = e.deflate ? zlib.deflateRawSync(e.data) : e.data;
    const crc = zlib.crc32(e.data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6);
    local.writeUInt16LE(e.deflate ? 8 : 0, 8);
    local.writeUInt32LE(0x50210000, 10); // 2020-01-01 00:00
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(body.length, 18);
    local.writeUInt32LE(e.data.length, 22);
    local.writeUInt16LE(name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(e.deflate ? 8 : 0, 10);
    central.writeUInt32LE(0x50210000, 12);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(body.length, 20);
    central.writeUInt32LE(e.data.length, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, body);
    centrals.push(central, name);
    offset += 30 + name.length + body.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

describe('the core-backed modules in the page', { skip }, () => {
  test('resolve from the page runtime, under the lockdown, over the real core', async () => {
    const got = await inPage<{ sanity: boolean; version: string; resolved: string[]; docx: string }>(page, () => {
      const h = (window as unknown as { harness: { runtime: { resolve(n: string): unknown }; sanity: { applied: boolean }; version: string } }).harness;
      const names = ['core', 'xml', 'crc32', 'deflate', 'zip', 'opcPackage', 'docx', 'odt', 'md', 'secPolicy', 'sanitize'];
      let docx = '';
      try {
        (h.runtime.resolve('docx') as { open(b: Uint8Array, n: string): unknown }).open(new Uint8Array(0), 'a.docx');
      } catch (e) {
        docx = (e as { code?: string }).code ?? String(e);
      }
      return { sanity: h.sanity.applied, version: h.version, resolved: names.filter((n) => !!h.runtime.resolve(n)), docx };
    });
    assert.equal(got.sanity, true);
    assert.match(got.version, /^\d+\.\d+\.\d+/);
    assert.equal(got.resolved.length, 11, got.resolved.join());
    assert.equal(got.docx, 'bridge/unknown-call');
  });

  test('zip reads an archive made by the test, and its own archives read back', async () => {
    const text = 'Les documents restent ici. '.repeat(200);
    const archive = makeZip([
      { name: 'mimetype', data: Buffer.from('application/vnd.oasis.opendocument.text'), deflate: false },
      { name: 'content.xml', data: Buffer.from(text), deflate: true },
      { name: 'Pictures/ümlaut.bin', data: Buffer.from([0, 1, 2, 255]), deflate: true },
    ]);
    const fn = (b64: string) => {
      const rt = (window as unknown as { harness: { runtime: { resolve(n: string): any } } }).harness.runtime;
      const zip = rt.resolve('zip');
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const seen: string[] = [];
      const entries = zip.unzipSync(bytes, { filter: (e: { name: string; compression: number }) => (seen.push(`${e.name}:${e.compression}`), true) });
      const dec = new TextDecoder();
      const again = zip.unzipSync(zip.zipSync({ 'a.txt': new TextEncoder().encode('à'), d: { 'b.bin': new Uint8Array([7]) } }));
      const crc = rt.resolve('crc32').create().append(entries['content.xml']).get();
      return {
        names: Object.keys(entries),
        seen,
        mimetype: dec.decode(entries['mimetype']),
        content: dec.decode(entries['content.xml']),
        picture: [...entries['Pictures/ümlaut.bin']],
        again: Object.keys(again).map((k) => `${k}=${[...again[k]].join(',')}`),
        crc,
      };
    };
    const got = await inPage<Record<string, unknown>>(page, `(${fn.toString()})(${JSON.stringify(archive.toString('base64'))})`);
    assert.deepEqual(got, {
      names: ['mimetype', 'content.xml', 'Pictures/ümlaut.bin'],
      seen: ['mimetype:0', 'content.xml:8', 'Pictures/ümlaut.bin:8'],
      mimetype: 'application/vnd.oasis.opendocument.text',
      content: text,
      picture: [0, 1, 2, 255],
      again: ['a.txt=195,160', 'd/=', 'd/b.bin=7'],
      crc: zlib.crc32(text),
    });
  });

  test('xml parses and serializes a document', async () => {
    const source = '<w:document xmlns:w="urn:w"><w:body><w:p w:x="a &amp; b">Ça &lt;marche&gt;</w:p><w:p/></w:body></w:document>';
    const fn = (xmlText: string) => {
      const xml = (window as unknown as { harness: { runtime: { resolve(n: string): any } } }).harness.runtime.resolve('xml');
      const root = xml.parse(xmlText);
      let error = '';
      try {
        xml.parse('<a><b></a>');
      } catch (e) {
        error = (e as { code: string }).code;
      }
      return { root, out: xml.serialize(root), error };
    };
    const got = await inPage<{ root: { name: string; children: Array<{ children: unknown[] }> }; out: string; error: string }>(
      page, `(${fn.toString()})(${JSON.stringify(source)})`);
    assert.equal(got.root.name, 'w:document');
    assert.deepEqual(got.root.children[0].children[0], {
      type: 'element', name: 'w:p', attrs: { 'w:x': 'a & b' }, children: [{ type: 'text', value: 'Ça <marche>' }],
    });
    assert.equal(got.out, `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n${source}`);
    assert.equal(got.error, 'xml/parse-error');
    assert.deepEqual(errors, [], 'no console error, no policy violation');
  });
});
