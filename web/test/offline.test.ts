import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import * as channels from '../src/offline/broadcastChannel';
import { install, launchQueue } from '../src/offline/installPrompt';
import { makeServiceWorker } from '../src/offline/serviceWorker';
import { create, DEFAULT_MESSAGES } from '../src/offline/swUpdate';
import { FakeWorker, setup } from './support/fake_sw';

describe('swUpdate', () => {
  test('without support or with a failed registration the handle is inert', async () => {
    for (const [win, state] of [[{ navigator: {} as Navigator }, 'unsupported'], [setup({ refuse: true }).win, 'failed']] as const) {
      const h = await create('sw.js', { win });
      assert.equal(h.state, state);
      assert.equal(await h.checkForUpdates(), 'unavailable');
      assert.equal(await h.version(), null);
      assert.equal(await h.applyUpdate(), false);
      assert.equal(h.updateReady, false);
    }
    await assert.rejects(create('', {}), { name: 'TypeError', message: 'swUpdate.create: swUrl must be a non-empty string' });
  });

  test('registers as a module with no HTTP cache for the worker script', async () => {
    const { win, container } = setup();
    await create('https://app.example/sw.js', { win });
    assert.deepEqual(container.registered, [['https://app.example/sw.js', { type: 'module', updateViaCache: 'none' }]]);
  });

  test('announces a waiting version once, and only to a controlled page', async () => {
    let first = 0;
    await create('sw.js', { win: setup({ waiting: true }).win, onUpdateReady: () => first++ });
    assert.equal(first, 0, 'first install: nothing to update');

    const { win, reg } = setup({ waiting: true, controlled: true });
    let ready = 0;
    let controlled = 0;
    const h = await create('sw.js', { win, onUpdateReady: () => ready++, onControlled: () => controlled++ });
    assert.equal(ready, 1);
    assert.equal(controlled, 1);
    assert.equal(h.updateReady, true);
    const next = new FakeWorker('installing');
    reg.installing = next;
    reg.dispatchEvent(new Event('updatefound'));
    next.become('installed');
    assert.equal(await h.checkForUpdates(), 'ready');
    assert.equal(ready, 1);
  });

  test('a worker that finishes installing is announced', async () => {
    const { win, reg } = setup({ controlled: true });
    let ready = 0;
    await create('sw.js', { win, onUpdateReady: () => ready++ });
    const next = new FakeWorker('installing');
    reg.installing = next;
    reg.dispatchEvent(new Event('updatefound'));
    reg.waiting = next;
    next.become('installed');
    assert.equal(ready, 1);
  });

  test('checkForUpdates answers offline, ready or current', async () => {
    const offline = setup({ controlled: true, onLine: false });
    const h1 = await create('sw.js', { win: offline.win });
    assert.equal(await h1.checkForUpdates(), 'offline');
    assert.equal(offline.reg.updates, 0, 'no network request while offline');

    const failing = setup({ controlled: true });
    failing.reg.update = async () => {
      throw new Error('network');
    };
    assert.equal(await (await create('sw.js', { win: failing.win })).checkForUpdates(), 'offline');

    const current = setup({ controlled: true });
    assert.equal(await (await create('sw.js', { win: current.win })).checkForUpdates(), 'current');

    const fresh = setup({ controlled: true });
    const installing = new FakeWorker('installing');
    fresh.reg.onUpdate = () => {
      fresh.reg.installing = installing;
      setTimeout(() => {
        fresh.reg.installing = null;
        fresh.reg.waiting = installing;
        installing.become('installed');
      }, 10);
    };
    let ready = 0;
    const h = await create('sw.js', { win: fresh.win, onUpdateReady: () => ready++ });
    assert.equal(await h.checkForUpdates(), 'ready');
    assert.equal(ready, 1);

    const stuck = setup({ controlled: true });
    stuck.reg.onUpdate = () => {
      stuck.reg.installing = new FakeWorker('installing');
    };
    assert.equal(await (await create('sw.js', { win: stuck.win, installTimeoutMs: 20 })).checkForUpdates(), 'current');
  });

  test('applyUpdate activates the waiting version and reloads once it takes over', async () => {
    const idle = setup({ controlled: true });
    assert.equal(await (await create('sw.js', { win: idle.win })).applyUpdate(), false);

    const { win, reg, container, reloads } = setup({ controlled: true, waiting: true });
    let controlled = 0;
    const h = await create('sw.js', { win, onControlled: () => controlled++ });
    container.dispatchEvent(new Event('controllerchange'));
    assert.equal(reloads(), 0, 'a controller change that was not asked for does not reload');
    assert.equal(await h.applyUpdate(), true);
    assert.deepEqual(reg.waiting!.posted, [{ type: DEFAULT_MESSAGES.skipWaiting }]);
    container.dispatchEvent(new Event('controllerchange'));
    container.dispatchEvent(new Event('controllerchange'));
    assert.equal(reloads(), 1);
    assert.equal(controlled, 4);
  });

  test('version asks the running worker on a fresh port', async () => {
    const { win, reg } = setup({ controlled: true });
    reg.active!.answer = (message, ports) => ports[0].postMessage({ version: message.type === 'oru-sw-version' ? '1.2.3' : 'wrong' });
    const h = await create('sw.js', { win });
    assert.equal(await h.version(), '1.2.3');

    reg.active!.answer = (_m, ports) => ports[0].postMessage({ version: 7 });
    assert.equal(await h.version(), null);

    reg.active!.answer = null;
    const silent = await create('sw.js', { win, versionTimeoutMs: 20 });
    assert.equal(await silent.version(), null);

    const none = setup();
    none.reg.active = null;
    assert.equal(await (await create('sw.js', { win: none.win })).version(), null);
  });
});

describe('serviceWorker', () => {
  test('operations fail clearly without support; onMessage is then a no-op', async () => {
    const sw = makeServiceWorker({});
    assert.equal(sw.isSupported(), false);
    await assert.rejects(sw.register('sw.js'), { message: 'serviceWorker: navigator.serviceWorker is not available' });
    assert.throws(() => sw.postMessage({}), { message: 'serviceWorker: navigator.serviceWorker is not available' });
    assert.equal(typeof sw.onMessage(() => undefined), 'function');
    assert.equal(sw.controller, null);
  });

  test('postMessage needs a controller; onMessage unsubscribes', async () => {
    const { container, reg } = setup();
    const sw = makeServiceWorker({ serviceWorker: container as unknown as ServiceWorkerContainer });
    assert.throws(() => sw.postMessage({}), { message: 'serviceWorker: no active controller' });
    container.controller = reg.active;
    sw.postMessage({ a: 1 });
    assert.deepEqual(reg.active!.posted, [{ a: 1 }]);
    const got: unknown[] = [];
    const off = sw.onMessage((data) => got.push(data));
    container.dispatchEvent(Object.assign(new Event('message'), { data: 'one' }));
    off();
    container.dispatchEvent(Object.assign(new Event('message'), { data: 'two' }));
    assert.deepEqual(got, ['one']);
    assert.equal(await sw.unregister('https://other/'), false);
    assert.equal(await sw.unregister(), true);
  });
});

describe('installPrompt', () => {
  function promptEvent(outcome: string | Error) {
    let prevented = 0;
    let shown = 0;
    const event = Object.assign(new Event('beforeinstallprompt'), {
      prompt: async () => {
        shown++;
        if (outcome instanceof Error) throw outcome;
      },
      userChoice: outcome instanceof Error ? new Promise(() => undefined) : Promise.resolve({ outcome }),
    });
    event.preventDefault = () => void prevented++;
    return { event, prevented: () => prevented, shown: () => shown };
  }

  test('keeps the browser prompt for its own button and shows it once', async () => {
    assert.throws(() => install({}), { name: 'TypeError', message: 'installPrompt.install: win must be an EventTarget' });
    const win = new EventTarget();
    let available = 0;
    let installed = 0;
    const handle = install(win, () => available++, () => installed++);
    assert.equal(await handle.prompt(), 'unavailable');
    const accepted = promptEvent('accepted');
    win.dispatchEvent(accepted.event);
    assert.equal(accepted.prevented(), 1);
    assert.equal(available, 1);
    assert.equal(handle.available, true);
    assert.equal(await handle.prompt(), 'accepted');
    assert.equal(await handle.prompt(), 'unavailable');
    assert.equal(accepted.shown(), 1);

    win.dispatchEvent(promptEvent('dismissed').event);
    assert.equal(await handle.prompt(), 'dismissed');
    win.dispatchEvent(promptEvent(new Error('not allowed')).event);
    assert.equal(await handle.prompt(), 'dismissed');

    win.dispatchEvent(promptEvent('accepted').event);
    win.dispatchEvent(new Event('appinstalled'));
    assert.equal(installed, 1);
    assert.equal(handle.available, false);
    handle.dispose();
    win.dispatchEvent(promptEvent('accepted').event);
    assert.equal(handle.available, false);
  });

  test('the launch queue hands over the files of a launch', () => {
    assert.throws(() => launchQueue({}, 'x'), { name: 'TypeError', message: 'installPrompt.launchQueue: onFiles must be a function' });
    assert.deepEqual(launchQueue({}, () => undefined), { supported: false });
    let consumer: (p: { files?: unknown[] }) => void = () => undefined;
    const win = { launchQueue: { setConsumer: (fn: typeof consumer) => void (consumer = fn) } };
    const launches: unknown[][] = [];
    const handle = launchQueue(win, (files: unknown[]) => launches.push(files));
    assert.equal(handle.supported, true);
    consumer({ files: ['a', 'b', 'c'] });
    consumer({ files: [] });
    consumer({});
    assert.deepEqual(launches, [['a', 'b', 'c']]);
    handle.dispose!();
    consumer({ files: ['d'] });
    assert.equal(launches.length, 1);
  });
});

describe('broadcastChannel', () => {
  test('delivers to every listener even when one throws', async () => {
    assert.equal(channels.isSupported(), true);
    const a = channels.create('oru-test');
    const b = channels.create('oru-test');
    const got: unknown[] = [];
    const errors: unknown[] = [];
    const realError = console.error;
    console.error = (...args: unknown[]) => void errors.push(args[0]);
    try {
      b.on(() => {
        throw new Error('listener failure');
      });
      const off = b.on((data) => got.push(data));
      a.post({ n: 1 });
      await new Promise((r) => setTimeout(r, 50));
      off();
      a.post({ n: 2 });
      await new Promise((r) => setTimeout(r, 50));
    } finally {
      console.error = realError;
      a.close();
      b.close();
    }
    assert.deepEqual(got, [{ n: 1 }]);
    assert.deepEqual(errors, ['broadcastChannel listener error:', 'broadcastChannel listener error:']);
    assert.equal(a.name, 'oru-test');
  });
});

