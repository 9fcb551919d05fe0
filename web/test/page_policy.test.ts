import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { buildPolicy, IMPORT_MAP, importMapText } from '../src/runtime/pagePolicy';

// The bundled test runs from build/web-test; the page's sources are two levels up.
const staticDir = join(process.env.ORU_SOURCE_DIR ?? join(import.meta.dirname, '..', '..'), 'web', 'static');
const indexHtml = () => readFileSync(join(staticDir, 'index.html'), 'utf8');

test('the policy lists its directives in order, header form with frame-ancestors', () => {
  const meta = buildPolicy({ scriptHash: 'HASH' });
  assert.deepEqual(meta.split('; ').map((d) => d.split(' ')[0]), [
    'default-src', 'script-src', 'style-src', 'img-src', 'font-src', 'connect-src', 'worker-src', 'manifest-src',
    'object-src', 'frame-src', 'base-uri', 'form-action',
  ]);
  assert.match(meta, /script-src 'self' 'wasm-unsafe-eval' 'sha256-HASH';/);
  assert.doesNotMatch(meta, /'unsafe-inline'|'unsafe-eval'|\*/);
  assert.equal(buildPolicy({ scriptHash: 'HASH', header: true }), `${meta}; frame-ancestors 'none'`);
  assert.match(meta, /; connect-src 'self' ipc:; /);
  assert.match(buildPolicy({ scriptHash: 'H', ipcOrigin: 'http://127.0.0.1:9' }), /; connect-src 'self' ipc: http:\/\/127.0.0.1:9; /);
});

test('the index page carries the policy whose hash is that of its one inline script, the import map', () => {
  const html = indexHtml();
  const inline = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)];
  assert.equal(inline.length, 1);
  assert.match(inline[0][0], /^<script type="importmap">/);
  const text = inline[0][1];
  assert.equal(text, importMapText());
  assert.equal(Object.keys(IMPORT_MAP.imports).length, 9);
  const hash = createHash('sha256').update(text, 'utf8').digest('base64');
  const meta = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
  assert.ok(meta);
  assert.equal(meta[1], buildPolicy({ scriptHash: hash }));
  // The policy must be in force before any script: it comes first in the head.
  assert.ok(html.indexOf('Content-Security-Policy') < html.indexOf('<script'));
  assert.ok(html.indexOf('type="importmap"') < html.indexOf('type="module"'));
});

test('the manifest names the icons and the file types the application opens', () => {
  const manifest = JSON.parse(readFileSync(join(staticDir, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'ORU Writer');
  assert.equal(manifest.display, 'standalone');
  for (const icon of manifest.icons) assert.ok(existsSync(join(staticDir, icon.src)), icon.src);
  assert.ok(manifest.icons.some((i: { sizes: string }) => i.sizes === '512x512'));
  const accepted = Object.values(manifest.file_handlers[0].accept).flat();
  assert.deepEqual(accepted.sort(), ['.docx', '.markdown', '.md', '.odt', '.txt']);
  assert.match(indexHtml(), /<link rel="manifest" href="manifest.webmanifest">/);
});
