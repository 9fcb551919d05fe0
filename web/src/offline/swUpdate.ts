// "swUpdate": registers the offline worker and follows its updates: it announces (once) that a new
// version is waiting, asks for updates, activates the waiting version and reloads when it takes
// over, and asks the running worker for its version. Failures never reach the caller: they become
// the handle's state or an answer.
import { makeServiceWorker } from './serviceWorker';

export const DEFAULT_MESSAGES = Object.freeze({ skipWaiting: 'oru-sw-skip-waiting', version: 'oru-sw-version' });
export const INSTALL_TIMEOUT_MS = 30_000;
export const VERSION_TIMEOUT_MS = 2_000;
export const DEFAULT_REGISTRATION: RegistrationOptions = Object.freeze({ type: 'module', updateViaCache: 'none' });

export type UpdateState = 'unsupported' | 'failed' | 'registered';
export type CheckAnswer = 'offline' | 'ready' | 'current' | 'unavailable';

export interface UpdateOptions {
  registration?: RegistrationOptions;
  win?: { navigator?: Navigator; location?: { reload(): void } };
  onUpdateReady?: () => void;
  onControlled?: () => void;
  messages?: { skipWaiting: string; version: string };
  installTimeoutMs?: number;
  versionTimeoutMs?: number;
}

export interface UpdateHandle {
  readonly state: UpdateState;
  readonly updateReady: boolean;
  readonly controlled: boolean;
  checkForUpdates(): Promise<CheckAnswer>;
  applyUpdate(): Promise<boolean>;
  version(): Promise<string | null>;
  dispose(): void;
}

/** "sw.js" against the document's base address (unchanged when that cannot be done). */
export function defaultWorkerUrl(doc: { baseURI?: string } | undefined = globalThis.document): string {
  try {
    return new URL('sw.js', doc?.baseURI).href;
  } catch {
    return 'sw.js';
  }
}

function inert(state: UpdateState): UpdateHandle {
  return {
    state,
    updateReady: false,
    controlled: false,
    checkForUpdates: async () => 'unavailable',
    applyUpdate: async () => false,
    version: async () => null,
    dispose: () => undefined,
  };
}

function waitUntilInstalled(worker: ServiceWorker | null, timeoutMs: number): Promise<void> {
  if (!worker || worker.state !== 'installing') return Promise.resolve();
  return new Promise((done) => {
    const timer = setTimeout(finish, timeoutMs);
    function finish() {
      clearTimeout(timer);
      worker!.removeEventListener('statechange', onChange);
      done();
    }
    function onChange() {
      if (worker!.state !== 'installing') finish();
    }
    worker.addEventListener('statechange', onChange);
  });
}

export async function create(swUrl: unknown, options: UpdateOptions = {}): Promise<UpdateHandle> {
  if (typeof swUrl !== 'string' || swUrl === '') throw new TypeError('swUpdate.create: swUrl must be a non-empty string');
  const win = options.win ?? (globalThis as unknown as NonNullable<UpdateOptions['win']>);
  const nav = win.navigator;
  const sw = makeServiceWorker(nav);
  if (!sw.isSupported()) return inert('unsupported');
  const container = nav!.serviceWorker;
  const messages = options.messages ?? DEFAULT_MESSAGES;
  const installTimeout = options.installTimeoutMs ?? INSTALL_TIMEOUT_MS;
  const versionTimeout = options.versionTimeoutMs ?? VERSION_TIMEOUT_MS;

  let reg: ServiceWorkerRegistration;
  try {
    reg = await sw.register(swUrl, options.registration ?? DEFAULT_REGISTRATION);
  } catch {
    return inert('failed');
  }

  let announced = false;
  let reloadOnChange = false;
  let disposed = false;
  const controlled = () => !!container.controller;
  const announce = () => {
    if (disposed || announced || !reg.waiting || !controlled()) return;
    announced = true;
    try {
      options.onUpdateReady?.();
    } catch {
      // the page's banner code failing must not stop the update flow
    }
  };
  const watchInstalling = () => {
    const worker = reg.installing;
    if (!worker) return;
    const onChange = () => {
      if (worker.state === 'installed') announce();
      if (worker.state !== 'installing') worker.removeEventListener('statechange', onChange);
    };
    worker.addEventListener('statechange', onChange);
  };
  const onControllerChange = () => {
    if (disposed) return;
    try {
      options.onControlled?.();
    } catch {
      // as above
    }
    if (reloadOnChange) {
      reloadOnChange = false;
      win.location?.reload();
    }
  };

  reg.addEventListener('updatefound', watchInstalling);
  container.addEventListener('controllerchange', onControllerChange);
  watchInstalling();
  announce();
  if (controlled()) {
    try {
      options.onControlled?.();
    } catch {
      // as above
    }
  }

  return {
    state: 'registered',
    get updateReady() {
      return !!reg.waiting && controlled();
    },
    get controlled() {
      return controlled();
    },
    async checkForUpdates() {
      if (nav?.onLine === false) return 'offline';
      try {
        await reg.update();
      } catch {
        return 'offline';
      }
      await waitUntilInstalled(reg.installing, installTimeout);
      if (reg.waiting && controlled()) {
        announce();
        return 'ready';
      }
      return 'current';
    },
    async applyUpdate() {
      const waiting = reg.waiting;
      if (!waiting) return false;
      reloadOnChange = true;
      waiting.postMessage({ type: messages.skipWaiting });
      return true;
    },
    version() {
      const worker = container.controller ?? reg.active;
      if (!worker || typeof MessageChannel !== 'function') return Promise.resolve(null);
      return new Promise<string | null>((answer) => {
        const channel = new MessageChannel();
        const timer = setTimeout(() => {
          channel.port1.close();
          answer(null);
        }, versionTimeout);
        channel.port1.onmessage = (event: MessageEvent) => {
          clearTimeout(timer);
          channel.port1.close();
          const v = (event.data as { version?: unknown } | null)?.version;
          answer(typeof v === 'string' ? v : null);
        };
        try {
          worker.postMessage({ type: messages.version }, [channel.port2]);
        } catch {
          clearTimeout(timer);
          answer(null);
        }
      });
    },
    dispose() {
      disposed = true;
      reg.removeEventListener('updatefound', watchInstalling);
      container.removeEventListener('controllerchange', onControllerChange);
    },
  };
}
