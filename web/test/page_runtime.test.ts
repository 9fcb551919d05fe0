// The shipped index page in headless Chromium: its policy, its lockdown, the core loaded through
// the gate, the offline service.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import type { Browser, BrowserContext, Page } from 'playwright-core';

import { inPage } from './support/in_page';
import { hasChromium, launchBrowser, servePage, type Served } from './support/browser';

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

async function openApp(context: BrowserContext): Promise<{ page: Page; consoleLines: string[]; errors: string[] }> {
  const page = await context.newPage();
  const consoleLines: string[] = [];
  const errors: string[] = [];
  page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(served.url);
  await page.waitForSelector('html[data-core-version]', { timeout: 15000 });
  return { page, consoleLines, errors };
}

describe('the shipped page', { skip }, () => {
  let context: BrowserContext;
  before(async () => {
    context = await browser.newContext();
  });
  after(async () => {
    await context?.close();
  });

  test('applies the base lockdown, loads the core through the gate and prints nothing', async () => {
    const { page, consoleLines, errors } = await openApp(context);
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
    // The blocked uses were warned into the page's log, not onto the browser's console.
    assert.deepEqual(consoleLines, []);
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
    const { page } = await openApp(context);
    const cached = await inPage<{ scope: string; files: string[]; version: unknown }>(page, async () => {
      const reg = await navigator.serviceWorker.ready;
      const keys = await caches.keys();
      const cache = await caches.open(keys[0]);
      const files = (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
      const worker = reg.active!;
      const version = await new Promise((answer) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = (e) => answer(e.data);
        worker.postMessage({ type: 'oru-sw-version' }, [channel.port2]);
      });
      return { scope: reg.scope, files, version };
    });
    assert.equal(cached.scope, served.url);
    for (const file of ['/', '/index.html', '/main.js', '/oru-core.wasm', '/manifest.webmanifest', '/sanity/lockdown.js']) {
      assert.ok(cached.files.includes(file), `${file} in ${cached.files.join(' ')}`);
    }
    const pkg = JSON.parse(readFileSync(join(sourceDir, 'web', 'package.json'), 'utf8'));
    assert.deepEqual(cached.version, { version: pkg.version });

    // A page the worker controls starts with the network gone.
    await page.reload();
    await page.waitForSelector('html[data-core-version]', { timeout: 15000 });
    await context.setOffline(true);
    try {
      await page.reload();
      await page.waitForSelector('html[data-core-version]', { timeout: 15000 });
      assert.match((await page.textContent('#app-status')) ?? '', /^ORU Writer core /);
    } finally {
      await context.setOffline(false);
    }
    await page.close();
  });
});

