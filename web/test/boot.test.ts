// The boot script in headless Chromium, with stand-ins for what the host provides: the
// host-description line, the message object (`chrome.webview`) and the invoke bridge.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';
import { build } from 'esbuild';
import type { Browser, Page } from 'playwright-core';

import { buildDir, hasChromium, launchBrowser } from './support/browser';

const skip = !hasChromium && 'no chromium';
const bootSource = fileURLToPath(new URL('../../web/src/boot/boot.ts', import.meta.url));
const PAGE_URL = 'https://oru.test/index.html';

let browser: Browser;
let bootModule = '';

before(async () => {
  if (!hasChromium) return;
  browser = await launchBrowser();
  // The boot sequence as a module global, so that tests see the steps it reports.
  const out = await build({
    entryPoints: [bootSource],
    bundle: true,
    format: 'iife',
    globalName: '__bootModule',
    write: false,
    target: 'es2022',
  });
  bootModule = out.outputFiles[0].text;
});

after(async () => {
  await browser?.close();
});

function descriptionLine(channel = 'site'): string {
  return (
    "Object.defineProperty(globalThis,'__oruNativeInfo',{value:Object.freeze(" +
    `{"native":true,"platform":"linux","version":"0.1.0","shell":"0.1.0","channel":"${channel}"}` +
    '),writable:false,configurable:false,enumerable:false});\n'
  );
}

// Stand-ins for the host: a message object that records its listeners and an invoke bridge whose
// answers the test scripts through window.__answers (a list of [kind, value] consumed in order).
const HOST_STANDINS = `
  (() => {
    const listeners = [];
    globalThis.chrome = { webview: { addEventListener(type, fn) { if (type === 'message') listeners.push(fn); } } };
    globalThis.__post = (data, additionalObjects) => listeners.forEach((fn) => fn({ data, additionalObjects }));
    globalThis.__calls = [];
    globalThis.__answers = [];
    globalThis.__release = null;
    globalThis.__oruShell = { invoke(command, args) {
      __calls.push([command, args]);
      const [kind, value] = __answers.shift() ?? ['hold'];
      if (kind === 'hold') return new Promise((resolve) => { globalThis.__release = resolve; });
      return kind === 'reject' ? Promise.reject(new Error(value)) : Promise.resolve(value);
    } };
  })();
`;

const ABOUT_PAGE = `<!doctype html><html lang="en"><head><title>t</title></head><body>
  <div id="app-about"><button id="app-about-check"><span id="inner">Check</span></button><p id="app-about-status"></p></div>
  <script>
    window.__pageHandled = 0;
    document.getElementById('app-about-check').addEventListener('click', () => { window.__pageHandled++; });
  </script></body></html>`;

async function openPage(initScripts: string[], html = ABOUT_PAGE): Promise<Page> {
  const page = await browser.newPage();
  await page.route('https://oru.test/**', (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }),
  );
  for (const content of initScripts) await page.addInitScript({ content });
  await page.goto(PAGE_URL);
  return page;
}

const withBoot = (...before: string[]) => [
  ...before,
  bootModule + '\nglobalThis.__bootResult = __bootModule.boot(globalThis);',
];

test('without the host description the script defines nothing', { skip }, async () => {
  const page = await openPage(withBoot(HOST_STANDINS));
  const r = await page.evaluate(() => ({
    result: (globalThis as any).__bootResult,
    // Chromium has a launch queue of its own; ours would be a frozen plain object.
    queue: Object.isFrozen((globalThis as any).launchQueue) && Object.getPrototypeOf((globalThis as any).launchQueue) === Object.prototype,
    sanity: '__fwSanity' in globalThis,
  }));
  assert.deepEqual(r, { result: { native: false, steps: [] }, queue: false, sanity: false });
  await page.click('#app-about-check');
  assert.equal(await page.evaluate(() => (globalThis as any).__pageHandled), 1, 'the About box keeps its own behaviour');
  assert.equal(await page.evaluate(() => (globalThis as any).__calls.length), 0);
  await page.close();
});

test('in the host it reports its steps in order and defines frozen globals', { skip }, async () => {
  const page = await openPage(withBoot(HOST_STANDINS, descriptionLine()));
  const r = await page.evaluate(() => {
    const g = globalThis as any;
    const sanity = Object.getOwnPropertyDescriptor(g, '__fwSanity')!;
    const queue = Object.getOwnPropertyDescriptor(g, 'launchQueue')!;
    return {
      result: g.__bootResult,
      sanity: [sanity.writable, sanity.configurable, sanity.enumerable, Object.isFrozen(sanity.value), sanity.value.allowJsonReplacer],
      queue: [queue.writable, queue.configurable, queue.enumerable, Object.isFrozen(queue.value), Object.keys(queue.value)],
      serviceWorker: 'serviceWorker' in navigator,
    };
  });
  assert.deepEqual(r.result, {
    native: true,
    steps: ['fwSanity:allowJsonReplacer', 'serviceWorker:removed', 'launchQueue:native', 'about:updates'],
  });
  assert.deepEqual(r.sanity, [false, false, false, true, true]);
  assert.deepEqual(r.queue, [false, false, true, true, ['setConsumer']]);
  assert.equal(r.serviceWorker, false, 'the offline service is gone');
  await page.close();
});

test('a __fwSanity defined by the page first is left alone and not reported', { skip }, async () => {
  const page = await openPage(withBoot(HOST_STANDINS, descriptionLine(), 'globalThis.__fwSanity = { mine: 1 };'));
  const r = await page.evaluate(() => ({ steps: (globalThis as any).__bootResult.steps, sanity: (globalThis as any).__fwSanity }));
  assert.deepEqual(r.sanity, { mine: 1 });
  assert.ok(!r.steps.includes('fwSanity:allowJsonReplacer'));
  await page.close();
});

test('launch messages queue until a consumer is set, in arrival order, and bad ones are ignored', { skip }, async () => {
  const page = await openPage(withBoot(HOST_STANDINS, descriptionLine()));
  const r = await page.evaluate(() => {
    const g = globalThis as any;
    g.__post({ oru: 'launch/1' }, [{ name: 'a.docx' }, { name: 'b.md' }]);
    g.__post({ oru: 'launch/1' }, []);
    g.__post({ oru: 'launch/1' }, undefined);
    g.__post({ oru: 'launch/2' }, [{ name: 'x' }]);
    g.__post(null, [{ name: 'x' }]);
    g.__post('{"oru":"launch/1"}', [{ name: 'x' }]);
    g.__post({ oru: 'launch/1' }, [{ name: 'c.odt' }]);
    const first: unknown[] = [];
    g.launchQueue.setConsumer((p: any) => first.push({ names: p.files.map((f: any) => f.name), frozen: Object.isFrozen(p) && Object.isFrozen(p.files) }));
    const second: unknown[] = [];
    g.launchQueue.setConsumer((p: any) => second.push(p.files.map((f: any) => f.name)));
    g.__post({ oru: 'launch/1' }, [{ name: 'd.txt' }]);
    let error = '';
    try {
      g.launchQueue.setConsumer('nope');
    } catch (e) {
      error = `${(e as Error).name}: ${(e as Error).message}`;
    }
    return { first, second, error };
  });
  assert.deepEqual(r.first, [
    { names: ['a.docx', 'b.md'], frozen: true },
    { names: ['c.odt'], frozen: true },
  ]);
  assert.deepEqual(r.second, [['d.txt']], 'a later consumer receives nothing old');
  assert.equal(r.error, 'TypeError: launchQueue.setConsumer: the consumer must be a function');
  await page.close();
});

interface AboutCase {
  name: string;
  channel?: string;
  lang?: string;
  answers: unknown[];
  status: string;
  calls: number;
}

const aboutCases: AboutCase[] = [
  { name: 'declined in English', answers: [['ok', { outcome: 'declined', version: '0.2.0' }]], status: 'Version 0.2.0 is available. Click again to install it.', calls: 1 },
  { name: 'current in Canadian French', lang: 'fr-CA', answers: [['ok', { outcome: 'current', version: '0.1.0' }]], status: 'Vous avez la dernière version (0.1.0).', calls: 1 },
  { name: 'a language that only starts with fr is English', lang: 'fra', answers: [['ok', { outcome: 'busy' }]], status: 'A check is already running.', calls: 1 },
  { name: 'an outcome outside the table', answers: [['ok', { outcome: 'exploded' }]], status: 'Could not check for updates: you seem to be offline, or the site does not answer.', calls: 1 },
  { name: 'an answer without outcome', lang: 'FR', answers: [['ok', null]], status: 'Impossible de vérifier : vous semblez hors ligne, ou le site ne répond pas.', calls: 1 },
  { name: 'a rejected call', answers: [['reject', 'gone']], status: 'Could not check for updates: you seem to be offline, or the site does not answer.', calls: 1 },
  { name: 'a store copy never asks the host', channel: 'store', answers: [], status: 'This app is updated by the app store it was installed from.', calls: 0 },
  { name: 'install failed in French', lang: 'fr', answers: [['ok', { outcome: 'installFailed' }]], status: 'La mise à jour n’a pas pu être installée.', calls: 1 },
];

async function runAboutCase(c: AboutCase): Promise<void> {
  const page = await openPage(withBoot(HOST_STANDINS, descriptionLine(c.channel ?? 'site')));
  if (c.lang) await page.evaluate((lang) => document.documentElement.setAttribute('lang', lang), c.lang);
  await page.evaluate((answers) => ((globalThis as any).__answers = answers), c.answers as never);
  await page.click('#inner');
  await page.waitForFunction(() => {
    const s = document.getElementById('app-about-status')!.textContent;
    return s !== '' && s !== 'Checking…' && s !== 'Recherche en cours…';
  });
  const r = await page.evaluate(() => ({
    status: document.getElementById('app-about-status')!.textContent,
    calls: (globalThis as any).__calls,
    handled: (globalThis as any).__pageHandled,
    disabled: (document.getElementById('app-about-check') as HTMLButtonElement).disabled,
  }));
  await page.close();
  assert.equal(r.status, c.status, c.name);
  assert.equal(r.calls.length, c.calls, c.name);
  if (c.calls) assert.deepEqual(r.calls[0], ['oru_check_update', {}], c.name);
  assert.equal(r.handled, 0, `${c.name}: the page's own handler never runs`);
  assert.equal(r.disabled, false, `${c.name}: the button is enabled again`);
}

test('About box: each outcome shows its message in the document language', { skip }, async () => {
  // The cases are independent pages: run them side by side.
  await Promise.all(aboutCases.map(runAboutCase));
});

test('About box: a second click while a check runs is swallowed; the button is disabled meanwhile', { skip }, async () => {
  const page = await openPage(withBoot(HOST_STANDINS, descriptionLine()));
  await page.click('#app-about-check');
  const during = await page.evaluate(() => ({
    status: document.getElementById('app-about-status')!.textContent,
    disabled: (document.getElementById('app-about-check') as HTMLButtonElement).disabled,
  }));
  assert.deepEqual(during, { status: 'Checking…', disabled: true });
  // A disabled button gets no click; a click dispatched by script still reaches the listener.
  await page.evaluate(() => document.getElementById('inner')!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
  await page.evaluate(() => (globalThis as any).__release({ outcome: 'current', version: '0.1.0' }));
  await page.waitForFunction(() => document.getElementById('app-about-status')!.textContent!.startsWith('You have'));
  assert.equal(await page.evaluate(() => (globalThis as any).__calls.length), 1);
  assert.equal(await page.evaluate(() => (globalThis as any).__pageHandled), 0);
  await page.close();
});

test('without an invoke bridge the About box says so', { skip }, async () => {
  const page = await openPage(withBoot(HOST_STANDINS, 'delete globalThis.__oruShell;', descriptionLine()));
  await page.click('#app-about-check');
  assert.equal(await page.textContent('#app-about-status'), 'This app cannot check for updates.');
  await page.close();
});

test('the built boot script, injected as the host does, leaves no helper globals behind', { skip }, async () => {
  const built = `${buildDir()}/web/boot.js`;
  assert.ok(existsSync(built), `${built} is built`);
  const text = readFileSync(built, 'utf8').replace(/\/\/# sourceMappingURL=.*$/m, '');
  const page = await openPage([HOST_STANDINS, descriptionLine() + `(() => {\n${text}\n})();\n`]);
  const r = await page.evaluate(() => ({
    queue: typeof (globalThis as any).launchQueue,
    leaked: ['boot', 'createLaunchQueue', 'installAboutUpdates', 'readNativeInfo'].filter((n) => n in globalThis),
  }));
  assert.deepEqual(r, { queue: 'object', leaked: [] });
  await page.close();
});
