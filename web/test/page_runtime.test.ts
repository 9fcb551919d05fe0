// The shipped index page in headless Chromium, served with the host's security headers: its policy,
// its lockdown, the core loaded through the gate, the offline service.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import type { Browser, BrowserContext, Page } from 'playwright-core';

import { buildPolicy } from '../src/runtime/pagePolicy';
// @ts-expect-error: plain JavaScript module shared with `make run`
import { readHeaderTable } from '../../tools/serve-lib.mjs';
import { inPage } from './support/in_page';
import { buildDir, hasChromium, hostHeaders, launchBrowser, servePage, type Served } from './support/browser';

const skip = !hasChromium && 'no chromium';
const sourceDir = process.env.ORU_SOURCE_DIR ?? join(import.meta.dirname, '..', '..');
let browser: Browser;
let served: Served;

before(async () => {
  if (!hasChromium) return;
  browser = await launchBrowser();
  served = await servePage();
});

after(async () => {
  await browser?.close();
  await served?.close();
});

// Policy violations are recorded from before the first page script runs.
const RECORD_VIOLATIONS = `document.addEventListener('securitypolicyviolation', (e) => {
  (window.__violations ??= []).push(e.violatedDirective + ' ' + e.blockedURI);
});`;

async function openApp(context: BrowserContext): Promise<{ page: Page; consoleLines: string[]; errors: string[]; headers: Record<string, string> }> {
  const page = await context.newPage();
  const consoleLines: string[] = [];
  const errors: string[] = [];
  page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(RECORD_VIOLATIONS);
  const response = await page.goto(served.url);
  await page.waitForSelector('html[data-core-version]', { timeout: 15000 });
  return { page, consoleLines, errors, headers: (await response?.allHeaders()) ?? {} };
}

const violations = (page: Page) => inPage<string[]>(page, '[...(window.__violations ?? [])]');

describe("the host's security headers", () => {
  test("are the host's own, with the policy the index page carries", () => {
    const table = hostHeaders();
    assert.deepEqual(table.map(([name]) => name), [
      'Content-Security-Policy', 'Cross-Origin-Opener-Policy', 'Permissions-Policy', 'X-Content-Type-Options',
    ]);
    // The built index page's one inline script is what the host's hash allows, and its meta policy
    // is the header policy without frame-ancestors: the host and the page cannot drift apart.
    const html = readFileSync(join(buildDir(), 'web', 'index.html'), 'utf8');
    const inline = /<script type="importmap">([\s\S]*?)<\/script>/.exec(html);
    assert.ok(inline);
    const hash = createHash('sha256').update(inline[1], 'utf8').digest('base64');
    const csp = Object.fromEntries(table)['Content-Security-Policy'];
    assert.equal(csp, buildPolicy({ scriptHash: hash, header: true }));
    const meta = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
    assert.equal(`${meta?.[1]}; frame-ancestors 'none'`, csp);
  });

  test('a header table of another form is refused, not served', () => {
    const dir = mkdtempSync(join(tmpdir(), 'oru-headers-'));
    try {
      const bad = [
        '{"headers":[["X-A","b"]]}',
        '{"format":"oru-security-headers/1","headers":[]}',
        '{"format":"oru-security-headers/1","headers":[["X-A"]]}',
        '{"format":"oru-security-headers/1","headers":{"X-A":"b"}}',
        'not json',
      ];
      for (const [i, text] of bad.entries()) {
        writeFileSync(join(dir, `${i}.json`), text);
        assert.throws(() => readHeaderTable(join(dir, `${i}.json`)), /not a header table|JSON/, text);
      }
      assert.throws(() => hostHeaders(join(dir, 'missing.json')), /missing: the host's build writes it/);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test('every response of the static server carries them', { skip }, async () => {
    for (const path of ['', 'index.html', 'main.js', 'oru-core.wasm', 'sw.js', 'manifest.webmanifest', 'no-such-file']) {
      const res = await fetch(served.url + path);
      for (const [name, value] of served.headers) assert.equal(res.headers.get(name), value, `${name} of /${path}`);
    }
  });
});

describe('the shipped page', { skip }, () => {
  let context: BrowserContext;
  before(async () => {
    context = await browser.newContext();
  });
  after(async () => {
    await context?.close();
  });

  test('applies the base lockdown, loads the core through the gate and prints nothing', async () => {
    const { page, consoleLines, errors, headers } = await openApp(context);
    for (const [name, value] of served.headers) assert.equal(headers[name.toLowerCase()], value, name);
    assert.deepEqual(await violations(page), [], 'no policy violation during start-up');
    assert.match((await page.textContent('#app-status')) ?? '', /^ORU Writer core \d+\.\d+\.\d+$/);
    assert.equal(await page.getAttribute('#writer', 'data-sanity'), 'base');
    const probe = await inPage<Record<string, unknown>>(page, () => {
      const attempt = (fn: () => unknown) => {
        try {
          return `ok ${String(fn())}`;
        } catch (e) {
          return `threw ${(e as Error).message}`;
        }
      };
      const div = document.createElement('div');
      div.innerHTML = '<img src=x onerror="window.__xss=1"><b>bold</b>';
      const t1 = Date.now();
      return {
        eval: attempt(() => (window as unknown as { eval(s: string): unknown }).eval('1+1')),
        evalType: typeof (window as unknown as { eval: unknown }).eval,
        innerHTML: div.innerHTML,
        children: div.children.length,
        stringTimer: attempt(() => (setTimeout as unknown as (s: string) => number)('window.__xss=2')),
        functionTimer: attempt(() => typeof setTimeout(() => undefined, 0)),
        replacerFn: attempt(() => JSON.stringify({ a: 1 }, (_k, v) => v)),
        replacerList: attempt(() => JSON.stringify({ a: 1, b: 2 }, ['a'])),
        reviver: attempt(() => JSON.parse('{}', (_k, v) => v)),
        random: attempt(() => Math.random()),
        now: t1 % 100,
        open: attempt(() => window.open('https://example.com/')),
        pushState: attempt(() => history.pushState({}, '', '/x')),
        iframeSrc: attempt(() => {
          document.createElement('iframe').src = 'https://example.com/';
        }),
        protoFrozen: Object.isFrozen(Object.prototype) && Object.isFrozen(Array.prototype),
        protoSet: attempt(() => {
          ({} as { __proto__: unknown }).__proto__ = null;
        }),
        protoGet: ({} as { __proto__: unknown }).__proto__ === Object.prototype,
        xss: (window as unknown as { __xss?: number }).__xss ?? 0,
      };
    });
    assert.deepEqual(probe, {
      eval: 'threw not allowed',
      evalType: 'function',
      innerHTML: '&lt;img src=x onerror="window.__xss=1"&gt;&lt;b&gt;bold&lt;/b&gt;',
      children: 0,
      stringTimer: 'threw not allowed',
      functionTimer: 'ok number',
      replacerFn: 'threw not allowed',
      replacerList: 'ok {"a":1}',
      reviver: 'threw not allowed',
      random: 'threw not allowed: use crypto.getRandomValues instead',
      now: 0,
      open: 'threw not allowed',
      pushState: 'threw not allowed',
      iframeSrc: 'threw not allowed',
      protoFrozen: true,
      protoSet: 'threw not allowed',
      protoGet: true,
      xss: 0,
    });
    // The blocked uses were warned into the page's log, not onto the browser's console. The one
    // line allowed is the browser's own note on a Permissions-Policy feature it does not know (the
    // host's list names features some engines lack).
    const unknownFeature = /^warning: Error with Permissions-Policy header: Unrecognized feature: '[a-z-]+'\.$/;
    assert.deepEqual(consoleLines.filter((line) => !unknownFeature.test(line)), []);
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('the policy blocks an injected inline script and inline handlers, and reports it', async () => {
    const { page } = await openApp(context);
    const result = await inPage<{ ran: unknown; handler: unknown; violations: string[] }>(page, async () => {
      const violations: string[] = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const script = document.createElement('script');
      script.textContent = 'window.__injected = 1';
      document.head.append(script);
      const img = document.createElement('img');
      img.setAttribute('onerror', 'window.__handler = 1');
      img.src = 'missing.png';
      document.body.append(img);
      await new Promise((r) => setTimeout(r, 300));
      const w = window as unknown as { __injected?: unknown; __handler?: unknown };
      return { ran: w.__injected ?? null, handler: w.__handler ?? null, violations };
    });
    assert.equal(result.ran, null);
    assert.equal(result.handler, null);
    assert.ok(result.violations.includes('script-src-elem'), result.violations.join());
    assert.ok(result.violations.includes('script-src-attr'), result.violations.join());
    await page.close();
  });

  test('the offline service registers, caches the application files and serves them offline', async () => {
    // A context of its own: a fresh offline worker, and every request of its pages and workers recorded.
    const offlineContext = await browser.newContext();
    const seen: string[] = [];
    offlineContext.on('request', (r) => void seen.push(r.url()));
    try {
      const { page } = await openApp(offlineContext);
      const cached = await inPage<{ scope: string; files: string[]; version: unknown; controlled: boolean }>(page, async () => {
        const reg = await navigator.serviceWorker.ready;
        for (let i = 0; i < 100 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 50));
        const keys = await caches.keys();
        const cache = await caches.open(keys[0]);
        const files = (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
        const worker = reg.active!;
        const version = await new Promise((answer) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = (e) => answer(e.data);
          worker.postMessage({ type: 'oru-sw-version' }, [channel.port2]);
        });
        return { scope: reg.scope, files, version, controlled: !!navigator.serviceWorker.controller };
      });
      assert.equal(cached.scope, served.url);
      assert.equal(cached.controlled, true, 'the worker controls the page after its first load');
      for (const file of ['/', '/index.html', '/main.js', '/oru-core.wasm', '/manifest.webmanifest', '/sanity/lockdown.js']) {
        assert.ok(cached.files.includes(file), `${file} in ${cached.files.join(' ')}`);
      }
      const pkg = JSON.parse(readFileSync(join(sourceDir, 'web', 'package.json'), 'utf8'));
      assert.deepEqual(cached.version, { version: pkg.version });

      // The network is cut: the server drops every request from now on. The page still starts,
      // from the offline cache.
      const before = served.requests.length;
      served.cutNetwork(true);
      try {
        await page.reload();
        await page.waitForSelector('html[data-core-version]', { timeout: 15000 });
        assert.match((await page.textContent('#app-status')) ?? '', /^ORU Writer core /);
        assert.equal(await page.getAttribute('#writer', 'data-sanity'), 'base');
        // The page's own controls: the offline note shows, nothing waits to be installed or applied.
        await page.waitForSelector('#app-offline:not([hidden])', { timeout: 5000 });
        assert.equal(await page.textContent('#app-offline'), 'Works offline');
        assert.equal(await page.isHidden('#app-update'), true);
        assert.equal(await page.isHidden('#app-install'), true);
        const after = served.requests.slice(before);
        assert.ok(after.every((r) => r.endsWith('(dropped)')), after.join('; '));
      } finally {
        served.cutNetwork(false);
      }
      // No request ever left the application's origin.
      const origin = new URL(served.url).origin;
      assert.ok(seen.length > 0);
      const elsewhere = seen.filter((u) => !u.startsWith('data:') && !u.startsWith('blob:') && new URL(u).origin !== origin);
      assert.deepEqual(elsewhere, []);
      await page.close();
    } finally {
      await offlineContext.close();
    }
  });
});

