// The install, update and launch wiring in a real document under the lockdown and the host's
// headers, driven through stand-ins for the browser's install event and service-worker objects.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import type { Browser, BrowserContext, Page } from 'playwright-core';

import { hasChromium, launchBrowser, servePage, type Served } from './support/browser';
import { bundleSupportScript, openHarness } from './support/harness_page';
import { inPage } from './support/in_page';

const skip = !hasChromium && 'no chromium';
let browser: Browser;
let served: Served;
let context: BrowserContext;
let script = '';

before(async () => {
  if (!hasChromium) return;
  browser = await launchBrowser();
  served = await servePage();
  context = await browser.newContext();
  script = await bundleSupportScript('wiring_harness.ts');
});

after(async () => {
  await context?.close();
  await browser?.close();
  await served?.close();
});

describe('the install, update and launch wiring', { skip }, () => {
  let page: Page;
  before(async () => {
    page = await openHarness(context, served, 'wiring', script);
  });
  after(async () => {
    await page?.close();
  });

  test('the install button shows while the browser offers installation, and a click prompts once', async () => {
    const got = await inPage<Record<string, unknown>>(page, async () => {
      const h = (window as any).harness;
      const { win } = h.fakeWindow();
      const mount = document.createElement('div');
      document.body.append(mount);
      const wiring = await h.wireOffline({ win, doc: document, mount, t: (k: string) => `[${k}]` });
      const button = document.getElementById('app-install') as HTMLButtonElement;
      const steps: unknown[] = [button.hidden, button.textContent];
      const offer = h.promptEvent('accepted');
      win.dispatchEvent(offer.event);
      steps.push(offer.event.defaultPrevented, button.hidden);
      button.click();
      await new Promise((r) => setTimeout(r, 20));
      steps.push(button.hidden, offer.shown.count, await wiring.promptInstall());
      win.dispatchEvent(h.promptEvent('dismissed').event);
      steps.push(button.hidden);
      win.dispatchEvent(new Event('appinstalled'));
      steps.push(button.hidden);
      wiring.dispose();
      steps.push(document.getElementById('app-install'));
      return { steps, state: wiring.updates.state };
    });
    assert.deepEqual(got, {
      steps: [true, '[pwa.install]', true, false, true, 1, 'unavailable', false, true, null],
      state: 'registered',
    });
  });

  test('a waiting version shows the banner; apply flushes the journal first, then activates and reloads', async () => {
    const got = await inPage<Record<string, unknown>>(page, async () => {
      const h = (window as any).harness;
      const fake = h.fakeWindow({ controlled: true, waiting: true });
      const order: string[] = [];
      fake.reg.waiting.answer = (m: { type: string }) => order.push(`posted ${m.type}`);
      const mount = document.createElement('div');
      document.body.append(mount);
      const wiring = await h.wireOffline({
        win: fake.win, doc: document, mount, t: (k: string) => k,
        flushJournal: async () => {
          await new Promise((r) => setTimeout(r, 10));
          order.push('journal flushed');
        },
      });
      const banner = document.getElementById('app-update')!;
      const note = document.getElementById('app-offline')!;
      const shown = [banner.hidden, note.hidden, banner.textContent];
      (document.getElementById('app-update-apply') as HTMLButtonElement).click();
      await new Promise((r) => setTimeout(r, 50));
      fake.container.dispatchEvent(new Event('controllerchange'));
      const result = { shown, order, reloads: fake.reloads() };
      wiring.dispose();
      return result;
    });
    assert.deepEqual(got, {
      shown: [false, false, 'pwa.updateReadypwa.updatepwa.later'],
      order: ['journal flushed', 'posted oru-sw-skip-waiting'],
      reloads: 1,
    });
  });

  test('a journal that cannot be flushed keeps the old version and the banner', async () => {
    const got = await inPage<Record<string, unknown>>(page, async () => {
      const h = (window as any).harness;
      const fake = h.fakeWindow({ controlled: true, waiting: true });
      const mount = document.createElement('div');
      document.body.append(mount);
      let attempts = 0;
      const wiring = await h.wireOffline({
        win: fake.win, doc: document, mount, t: (k: string) => k,
        flushJournal: () => {
          attempts++;
          throw new Error('storage full');
        },
      });
      const applied = await wiring.applyUpdate();
      const apply = document.getElementById('app-update-apply') as HTMLButtonElement;
      const result = {
        applied, attempts, posted: fake.reg.waiting.posted.length,
        bannerHidden: document.getElementById('app-update')!.hidden, buttonDisabled: apply.disabled,
      };
      (document.getElementById('app-update-later') as HTMLButtonElement).click();
      const later = document.getElementById('app-update')!.hidden;
      wiring.dispose();
      return { ...result, later };
    });
    assert.deepEqual(got, { applied: false, attempts: 1, posted: 0, bannerHidden: false, buttonDisabled: false, later: true });
  });

  test('without service workers (the native host) nothing shows; a launch opens the first file and lists the rest', async () => {
    const got = await inPage<Record<string, unknown>>(page, async () => {
      const h = (window as any).harness;
      const fake = h.fakeWindow({ noServiceWorker: true });
      const mount = document.createElement('div');
      document.body.append(mount);
      const opened: unknown[] = [];
      const more: unknown[] = [];
      const wiring = await h.wireOffline({
        win: fake.win, doc: document, mount, t: (k: string) => k,
        openFile: (handle: unknown) => opened.push(handle),
        moreFiles: (handles: unknown[]) => more.push(handles),
      });
      fake.launch(['a.docx', 'b.odt', 'c.md']);
      fake.launch([]);
      fake.launch(['d.txt']);
      const visible = [...mount.querySelectorAll('[id^="app-"]')].filter((e) => e.checkVisibility()).map((e) => e.id);
      const result = {
        state: wiring.updates.state, check: await wiring.updates.checkForUpdates(), applied: await wiring.applyUpdate(),
        launchSupported: wiring.launchSupported, opened, more, visible,
      };
      wiring.dispose();
      return result;
    });
    assert.deepEqual(got, {
      state: 'unsupported', check: 'unavailable', applied: false, launchSupported: true,
      opened: ['a.docx', 'd.txt'], more: [['b.odt', 'c.md']], visible: ['app-pwa'],
    });
  });
});
