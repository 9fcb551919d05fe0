import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { captureConsole, createConsoleLog, MODE_KEY, SINKS_KEY } from '../src/runtime/consoleLog';
import { createDomReady } from '../src/runtime/domReady';

/** A realm with a console that records what really reaches it. */
function fakeRealm() {
  const printed: Array<[string, unknown[]]> = [];
  const console = {
    log: (...a: unknown[]) => printed.push(['log', a]),
    warn: (...a: unknown[]) => printed.push(['warn', a]),
    error: (...a: unknown[]) => printed.push(['error', a]),
    memory: { used: 1 },
  };
  return { realm: { console } as unknown as { console: Console }, printed };
}

describe('console log', () => {
  test('records every call and prints nothing while pass-through is off', () => {
    const { realm, printed } = fakeRealm();
    const log = createConsoleLog(undefined, realm);
    assert.equal(captureConsole(realm, log, { DEV: false }), true);
    realm.console.log('a', 1);
    realm.console.error(new Error('boom'));
    assert.deepEqual(printed, []);
    const entries = log.get();
    assert.deepEqual(entries.map((e) => [e.lvl, e.data.length]), [['log', 2], ['error', 1]]);
    assert.equal(typeof entries[0].ts, 'number');
    assert.equal(typeof entries[0].stack, 'string');
    assert.deepEqual((realm.console as unknown as { memory: unknown }).memory, { used: 1 });
  });

  test('keeps the most recent entries within the limit', () => {
    const { realm } = fakeRealm();
    const log = createConsoleLog(undefined, realm);
    captureConsole(realm, log, { DEV: false });
    log.setLen(3);
    for (let i = 0; i < 5; i++) realm.console.log(i);
    assert.deepEqual(log.get().map((e) => e.data[0]), [2, 3, 4]);
    for (const bad of [0, 65537, 2.5, Number.NaN, '4' as unknown as number]) log.setLen(bad);
    realm.console.log(5);
    assert.deepEqual(log.get().map((e) => e.data[0]), [3, 4, 5]);
    log.clear();
    assert.deepEqual(log.get(), []);
  });

  test('pass-through and DEV decide what reaches the real console', () => {
    const { realm, printed } = fakeRealm();
    const log = createConsoleLog(undefined, realm);
    captureConsole(realm, log, { DEV: false });
    assert.equal(log.native(), true);
    realm.console.warn('w');
    assert.deepEqual(printed, [['warn', ['w']]]);
    assert.equal(log.native(false), true);
    realm.console.warn('hidden');
    assert.equal(printed.length, 1);

    const dev = fakeRealm();
    const devLog = createConsoleLog(undefined, dev.realm);
    captureConsole(dev.realm, devLog, { DEV: true });
    dev.realm.console.log('x');
    assert.equal(dev.printed[0][1][0], 'x');
    assert.equal(typeof dev.printed[0][1][1], 'string', 'the stack comes last');
  });

  test('native answers false when the console is not the log’s', () => {
    const { realm } = fakeRealm();
    assert.equal(createConsoleLog(undefined, realm).native(), false);
  });

  test('a second log joins the existing capture', () => {
    const { realm } = fakeRealm();
    const first = createConsoleLog(undefined, realm);
    const second = createConsoleLog(undefined, realm);
    captureConsole(realm, first, { DEV: false });
    const proxy = realm.console;
    captureConsole(realm, second, { DEV: false });
    assert.equal(realm.console, proxy);
    assert.equal((realm.console as unknown as Record<symbol, unknown[]>)[SINKS_KEY].length, 2);
    realm.console.log('both');
    assert.equal(first.get().length, 1);
    assert.equal(second.get().length, 1);
  });

  test('the console cannot be modified or replaced', () => {
    const { realm, printed } = fakeRealm();
    const log = createConsoleLog(undefined, realm);
    captureConsole(realm, log, { DEV: false });
    (realm.console as unknown as Record<string, unknown>).log = () => 'mine';
    assert.deepEqual(printed, [['warn', ['Attempt to modify console']]]);
    assert.throws(() => {
      'use strict';
      (realm as { console: unknown }).console = {};
    });
    assert.equal((realm.console as unknown as Record<symbol, unknown>)[MODE_KEY], false);
  });

  test('subscribers: one at a time, errors ignored, unsubscribe works once', () => {
    const { realm } = fakeRealm();
    const log = createConsoleLog(undefined, realm);
    captureConsole(realm, log, { DEV: false });
    assert.throws(() => log.subscribe('x' as never), { message: 'logger: fn must be a function' });
    const seen: unknown[] = [];
    const off = log.subscribe((e) => {
      seen.push(e.data[0]);
      throw new Error('subscriber failure');
    });
    assert.throws(() => log.subscribe(() => undefined), { message: 'logger: subscriber already registered' });
    realm.console.log(1);
    off();
    realm.console.log(2);
    const off2 = log.subscribe((e) => seen.push(`again ${e.data[0]}`));
    off();
    realm.console.log(3);
    off2();
    assert.deepEqual(seen, [1, 'again 3']);
  });

  test('sink failures never reach the caller', () => {
    const { realm } = fakeRealm();
    const log = createConsoleLog(undefined, realm);
    captureConsole(realm, log, { DEV: false });
    (realm.console as unknown as Record<symbol, unknown[]>)[SINKS_KEY].push(() => {
      throw new Error('bad sink');
    });
    realm.console.log('ok');
    assert.equal(log.get().length, 1);
  });
});

describe('document-ready scheduler', () => {
  function fakeDocument(state: DocumentReadyState) {
    const listeners: Array<() => void> = [];
    const doc = {
      readyState: state,
      addEventListener: (_type: string, fn: () => void) => listeners.push(fn),
    };
    return { doc, advance(to: DocumentReadyState) {
      doc.readyState = to;
      listeners.forEach((fn) => fn());
    } };
  }

  test('queues until the state is reached, then runs in order; runs at once afterwards', () => {
    const { doc, advance } = fakeDocument('loading');
    const ready = createDomReady(doc as unknown as Document);
    const ran: string[] = [];
    ready.complete((x: string) => ran.push(`complete ${x}`), ['a']);
    ready.loaded((x: string) => ran.push(`loaded ${x}`), ['b']);
    ready.loaded(() => {
      throw new Error('swallowed');
    });
    ready.loaded('not a function');
    ready.loaded(() => ran.push('loaded c'));
    assert.equal(ran.length, 0);
    advance('interactive');
    assert.deepEqual(ran, ['loaded b', 'loaded c']);
    advance('complete');
    assert.deepEqual(ran, ['loaded b', 'loaded c', 'complete a']);
    ready.complete(() => ran.push('late'));
    assert.equal(ran[ran.length - 1], 'late');
  });
});
