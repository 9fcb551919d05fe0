// A test-only page script (bundled by the page tests at run time, never shipped): the base lockdown,
// then the install, update and launch wiring exposed on `window.harness` with stand-ins for the
// browser's service-worker objects, so that tests drive the controls in a real document.
import { wireOffline } from '../../src/offline/appWiring';
import { applyBase } from '../../src/runtime/sanity/base';
import { FakeWorker, setup } from './fake_sw';

applyBase();

/** A window for the wiring: an event target with the stand-in navigator and a launch queue. */
function fakeWindow(options: Parameters<typeof setup>[0] & { noServiceWorker?: boolean } = {}) {
  const fake = setup(options);
  let consumer: ((params: { files: unknown[] }) => void) | null = null;
  const win = Object.assign(new EventTarget(), {
    navigator: options.noServiceWorker ? ({ onLine: true } as Navigator) : fake.win.navigator,
    location: fake.win.location,
    launchQueue: { setConsumer: (fn: typeof consumer) => void (consumer = fn) },
  });
  return { ...fake, win, launch: (files: unknown[]) => consumer?.({ files }) };
}

/** The browser's deferred install prompt, answering `outcome`. */
function promptEvent(outcome: string) {
  const shown = { count: 0 };
  const event = Object.assign(new Event('beforeinstallprompt', { cancelable: true }), {
    prompt: async () => void shown.count++,
    userChoice: Promise.resolve({ outcome }),
  });
  return { event, shown };
}

Object.defineProperty(window, 'harness', {
  value: Object.freeze({ wireOffline, fakeWindow, promptEvent, FakeWorker }),
  enumerable: false,
});
