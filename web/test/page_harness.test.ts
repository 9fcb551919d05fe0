// The page runtime on a test-only page of the app's origin (bundled here, never shipped), in
// headless Chromium: the lockdown's report, the strict tier inside a worker, the sanitizer's
// output in a live document.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as esbuild from 'esbuild';
import type { Browser, Page } from 'playwright-core';

import { inPage } from './support/in_page';
import { hasChromium, launchBrowser, servePage, type Served } from './support/browser';

const skip = !hasChromium && 'no chromium';
const sourceDir = process.env.ORU_SOURCE_DIR ?? join(import.meta.dirname, '..', '..');
let browser: Browser;
let served: Served;
let harnessJs = '';

before(async () => {
  if (!hasChromium) return;
  browser = await launchBrowser();
  served = await servePage();
  const built = await esbuild.build({
    entryPoints: [join(sourceDir, 'web', 'test', 'support', 'page_harness.ts')],
    bundle: true,
    format: 'esm',
    target: 'es2022',
    write: false,
    logLevel: 'warning',
  });
  harnessJs = built.outputFiles[0].text;
});

after(async () => {
  await browser?.close();
  await served?.close();
});

describe('the runtime on a test page', { skip }, () => {
  async function harnessPage(headScript = ''): Promise<Page> {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.route(`${served.url}__harness/**`, (route) => {
      const path = new URL(route.request().url()).pathname;
      if (path.endsWith('/harness.js')) return route.fulfill({ contentType: 'text/javascript', body: harnessJs });
      return route.fulfill({
        contentType: 'text/html',
        body: `<!doctype html><html><head>${headScript}<script type="module" src="harness.js"></script></head><body></body></html>`,
      });
    });
    await page.goto(`${served.url}__harness/index.html`);
    await page.waitForFunction(() => 'harness' in window);
    return page;
  }

  const STEPS = [
    'freezePrototypes', 'window', 'document', 'Element.prototype', 'history', 'performance', 'crypto', 'htmlRedirect',
    'document.domain', 'wrapTimingFunctions', 'blockJSONParsing', 'blockDangerousElements', 'disableDebugger',
    'blockPerformanceAPIs', 'blockMathRandom',
  ];

  test('applyBase reports fifteen passes, no failures, and applies once', async () => {
    const page = await harnessPage();
    const reports = await inPage<unknown[]>(page, () => {
      const h = (window as unknown as { harness: { applyBase(o?: unknown): unknown } }).harness;
      return [h.applyBase(), h.applyBase({ allowJsonReplacer: true })];
    });
    assert.deepEqual(reports[0], { applied: true, steps: STEPS, failures: [] });
    assert.deepEqual(reports[1], { applied: false, reason: 'already-applied', steps: [], failures: [] });
    const stillBlocked = await inPage<string>(page, () => {
      try {
        JSON.stringify({}, (_k, v) => v);
        return 'relaxed';
      } catch (e) {
        return (e as Error).message;
      }
    });
    assert.equal(stillBlocked, 'not allowed');
    await page.context().close();
  });

  const optionCases: Array<[string, string, boolean, string | null]> = [
    ['a valid option global', "Object.defineProperty(window, '__fwSanity', { value: Object.freeze({ allowJsonReplacer: true }) })", true, null],
    ['a writable option global', 'window.__fwSanity = Object.freeze({ allowJsonReplacer: true })', false, 'writable'],
  ];
  for (const [name, setup, relaxed, warning] of optionCases) {
    test(`the JSON replacer option: ${name}`, async () => {
      const page = await harnessPage(`<script>${setup}</script>`);
      const out = await inPage<{ steps: string[]; replacer: string; warnings: string[] }>(page, () => {
        const warnings: string[] = [];
        const realWarn = console.warn;
        console.warn = (...a: unknown[]) => void warnings.push(a.map(String).join(' '));
        const h = (window as unknown as { harness: { applyBase(): { steps: string[] } } }).harness;
        const report = h.applyBase();
        console.warn = realWarn;
        let replacer: string;
        try {
          replacer = JSON.stringify({ a: 1 }, (_k, v) => v);
        } catch (e) {
          replacer = (e as Error).message;
        }
        return { steps: report.steps, replacer, warnings };
      });
      assert.equal(out.steps.includes('relax:allowJsonReplacer'), relaxed);
      assert.equal(out.steps.length, relaxed ? 16 : 15);
      assert.equal(out.replacer, relaxed ? '{"a":1}' : 'not allowed');
      const optionWarnings = out.warnings.filter((w) => w.startsWith('[SECURITY] sanity option global'));
      assert.deepEqual(optionWarnings, warning ? [`[SECURITY] sanity option global __fwSanity ignored: ${warning}`] : []);
      await page.context().close();
    });
  }

  test('the strict tier in a page: evaluators gone, built-ins frozen, base tier applied once', async () => {
    const page = await harnessPage();
    const out = await inPage<Record<string, unknown>>(page, `(async () => {
      const attempt = (fn) => { try { return 'ok ' + String(fn()); } catch (e) { return 'threw ' + e.message; } };
      const strict = await import(${JSON.stringify(served.url + 'sanity/lockdown.js')});
      const warnings = [];
      const realWarn = console.warn;
      console.warn = (...a) => warnings.push(a.join(' '));
      const first = strict.lockdown();
      strict.lockdown();
      console.warn = realWarn;
      return {
        first: first === undefined,
        fnCtor: attempt(() => (() => 0).constructor('return 1')),
        genCtor: attempt(() => (function* () {}).constructor('yield 1')),
        fnGlobal: attempt(() => Function('return 1')),
        wasmInstantiate: attempt(() => WebAssembly.instantiate(new Uint8Array(8))),
        validate: WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])),
        frozen: [Object, Array.prototype, Promise.prototype, Map, Uint8Array.prototype, Object.getPrototypeOf(Uint8Array), JSON, Math].every(Object.isFrozen),
        hardened: Object.isFrozen(strict.harden({ a: { b: [] } }).a.b),
        base: window.harness.applyBase().reason,
        innerHTML: (() => { const d = document.createElement('div'); d.innerHTML = '<i>x</i>'; return d.childNodes.length + ' ' + d.firstChild.nodeType; })(),
        warnings,
      };
    })()`);
    assert.deepEqual(out, {
      first: true,
      fnCtor: 'threw lockdown: evaluator removed',
      genCtor: 'threw lockdown: evaluator removed',
      fnGlobal: 'threw not allowed', // in a page the base tier's accessor holds the global slot
      wasmInstantiate: 'threw lockdown: evaluator removed',
      validate: true,
      frozen: true,
      hardened: true,
      base: 'already-applied',
      innerHTML: '1 3',
      warnings: [],
    });
    await page.context().close();
  });

  test('a worker built with the lockdown runs its modules under the strict tier', async () => {
    const page = await harnessPage();
    const result = await inPage<{ answer: Record<string, unknown>; logged: unknown[]; terminated: number }>(page, `(async () => {
      const services = window.harness.createServices({ baseUrl: ${JSON.stringify(served.url)} });
      services.runtime.register({ name: 'twice', version: '1.0.0', factory: () => ({ of: (n) => n * 2 }) });
      services.runtime.register({ name: 'quad', version: '1.0.0', dependencies: ['twice'], factory: (t) => ({ of: (n) => t.of(t.of(n)) }) });
      let terminated = 0;
      const worker = services.createWorker((ctx) => {
        const attempt = (fn) => { try { return 'ok ' + String(fn()); } catch (e) { return 'threw ' + e.message; } };
        console.log('from the worker', new Map([[1, 2]]), 10n);
        postMessage({
          quad: ctx.libs.quad.of(ctx.args[0]),
          args: ctx.args,
          ctor: attempt(() => (function () {}).constructor('return 1')),
          asyncCtor: attempt(() => (async function () {}).constructor('return 1')),
          evalFn: attempt(() => eval('1')),
          wasmModule: attempt(() => new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]))),
          wasmCompile: attempt(() => WebAssembly.compile(new Uint8Array(8))),
          validate: WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])),
          frozen: Object.isFrozen(Array.prototype) && Object.isFrozen(Object) && Object.isFrozen(JSON),
          fetchType: typeof fetch,
        });
      }, { dependencies: ['quad'], args: [5, 'x'], revoke: ['fetch'], lockdown: true, terminate: () => { terminated++; } });
      const answer = await new Promise((resolve, reject) => {
        worker.addEventListener('message', (e) => resolve(e.data));
        worker.addEventListener('error', (e) => reject(new Error('worker error: ' + e.message)));
      });
      for (let i = 0; i < 50 && !services.log.get().some((e) => e.data[0] === 'from the worker'); i++) await new Promise((r) => setTimeout(r, 20));
      worker.terminate();
      worker.terminate();
      const logged = services.log.get().filter((e) => e.data[0] === 'from the worker').map((e) => e.data);
      return { answer, logged, terminated };
    })()`);
    assert.deepEqual(result.answer, {
      quad: 20,
      args: [5, 'x'],
      ctor: 'threw lockdown: evaluator removed',
      asyncCtor: 'threw lockdown: evaluator removed',
      evalFn: 'threw lockdown: evaluator removed',
      wasmModule: 'threw lockdown: evaluator removed',
      wasmCompile: 'threw lockdown: evaluator removed',
      validate: true,
      frozen: true,
      fetchType: 'undefined',
    });
    assert.deepEqual(result.logged, [['from the worker', { __type: 'Map', value: [[1, 2]] }, '10n']]);
    assert.equal(result.terminated, 1);
    await page.context().close();
  });

  test('worker options are checked', async () => {
    const page = await harnessPage();
    const errors = await inPage<string[]>(page, `(() => {
      const services = window.harness.createServices({ baseUrl: location.href });
      const out = [];
      for (const options of [{ revoke: ['ok', '1bad'] }, { revoke: 'fetch' }, { lockdown: 'yes' }, { lockdown: { url: 'relative.js' } }]) {
        try { services.createWorker(() => 0, options).terminate(); out.push('created'); } catch (e) { out.push(e.constructor.name + ': ' + e.message); }
      }
      return out;
    })()`);
    assert.deepEqual(errors, [
      'TypeError: createWorker: revoke must be an array of global names',
      'TypeError: createWorker: revoke must be an array of global names',
      'TypeError: createWorker: lockdown must be true, false or { url }',
      'TypeError: createWorker: lockdown.url must be an absolute URL',
    ]);
    await page.context().close();
  });

  test('sanitized hostile markup, parsed and put into the live document, runs nothing', async () => {
    const page = await harnessPage();
    const payloads = [
      '<img src=x onerror="window.__xss.push(1)">',
      '<svg><animate onbegin="window.__xss.push(2)" attributeName=x dur=1s>',
      '<a x\'y onmouseover="window.__xss.push(3)" id=hover>hover</a>',
      '<details open ontoggle="window.__xss.push(4)">',
      '<noscript><p title="</noscript><img src=x onerror=window.__xss.push(5)>">',
      '<math><mtext><table><mglyph><style><img src=x onerror=window.__xss.push(6)>',
      '<img src="x" o\u0000nerror="window.__xss.push(7)">',
      '<iframe srcdoc="<script>parent.__xss.push(8)</script>"></iframe>',
    ];
    const fired = await inPage<{ sanitized: number[]; control: number[] }>(page, `(async () => {
      const run = async (markup) => {
        window.__xss = [];
        const doc = new DOMParser().parseFromString('<body>' + markup, 'text/html');
        const host = document.createElement('div');
        document.body.append(host);
        for (const node of [...doc.body.childNodes]) host.append(document.adoptNode(node));
        host.querySelector('#hover')?.dispatchEvent(new MouseEvent('mouseover'));
        await new Promise((r) => setTimeout(r, 300));
        host.remove();
        return window.__xss;
      };
      const payloads = ${JSON.stringify(payloads)};
      const sanitized = await run(payloads.map((p) => window.harness.sanitizeHtml(p)).join(''));
      // The same markup unsanitized does run: the check above can fail.
      const control = await run(payloads[0] + payloads[3]);
      return { sanitized, control };
    })()`);
    assert.deepEqual(fired.sanitized, []);
    assert.deepEqual(fired.control.sort(), [1, 4]);
    await page.context().close();
  });
});
