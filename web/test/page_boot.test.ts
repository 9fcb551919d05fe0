import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import type { Browser } from 'playwright-core';

import { hasChromium, launchBrowser, servePage, type Served } from './support/browser';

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

test('the page loads the core in Chromium and shows its version', { skip: !hasChromium && 'no chromium' }, async () => {
  const page = await browser.newPage();
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(served.url);
  await page.waitForSelector('html[data-core-version]', { timeout: 15000 });
  const status = await page.textContent('#app-status');
  assert.match(status ?? '', /^ORU Writer core \d+\.\d+\.\d+$/);
  assert.deepEqual(errors, []);
});

test('the server refuses paths that leave its root', { skip: !hasChromium && 'no chromium' }, async () => {
  for (const path of ['/../package.json', '/%2e%2e/package.json', '/..%2fpackage.json', '/%5c..%5cx', '/.git/config']) {
    const res = await fetch(served.url.replace(/\/$/, '') + path);
    assert.equal(res.status, 404, path);
  }
});
