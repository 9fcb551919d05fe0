// "serviceWorker": the browser's service-worker container, wrapped so that callers get clear errors
// without support (the native host removes it) and unsubscribe functions for their listeners.

type Nav = { serviceWorker?: ServiceWorkerContainer };

const UNAVAILABLE = 'serviceWorker: navigator.serviceWorker is not available';

export function makeServiceWorker(nav: Nav | undefined = globalThis.navigator as Nav | undefined) {
  const container = (): ServiceWorkerContainer => {
    const c = nav?.serviceWorker;
    if (!c) throw new Error(UNAVAILABLE);
    return c;
  };

  const isSupported = () => !!nav && 'serviceWorker' in nav && !!nav.serviceWorker;

  async function register(url: string | URL, options?: RegistrationOptions): Promise<ServiceWorkerRegistration> {
    return container().register(url, options);
  }

  async function unregister(scope?: string): Promise<boolean> {
    const regs = await container().getRegistrations();
    const chosen = scope === undefined ? regs : regs.filter((r) => r.scope === scope).slice(0, 1);
    let removed = false;
    for (const reg of chosen) removed = (await reg.unregister()) || removed;
    return removed;
  }

  async function ready(): Promise<ServiceWorkerRegistration> {
    return container().ready;
  }

  async function update(scope?: string): Promise<void> {
    const regs = await container().getRegistrations();
    for (const reg of regs) if (scope === undefined || reg.scope === scope) await reg.update();
  }

  /** Calls back for every registration that gets an installing or waiting worker. */
  function onUpdate(callback: (registration: ServiceWorkerRegistration) => void): () => void {
    const c = container();
    const watched = new Set<ServiceWorkerRegistration>();
    let live = true;
    const watch = (reg: ServiceWorkerRegistration) => {
      if (!live) return;
      if (reg.installing || reg.waiting) callback(reg);
      if (watched.has(reg)) return;
      watched.add(reg);
      reg.addEventListener('updatefound', () => {
        if (live) callback(reg);
      });
    };
    void c.getRegistrations().then((regs) => regs.forEach(watch), () => undefined);
    return () => {
      live = false;
    };
  }

  function postMessage(message: unknown, transfer: Transferable[] = []): void {
    const controller = container().controller;
    if (!controller) throw new Error('serviceWorker: no active controller');
    controller.postMessage(message, transfer);
  }

  function onMessage(callback: (data: unknown, event: MessageEvent) => void): () => void {
    if (!isSupported()) return () => undefined;
    const c = container();
    const listener = (event: MessageEvent) => callback(event.data, event);
    c.addEventListener('message', listener);
    return () => c.removeEventListener('message', listener);
  }

  return Object.freeze({
    isSupported,
    register,
    unregister,
    ready,
    update,
    onUpdate,
    postMessage,
    onMessage,
    get controller() {
      return nav?.serviceWorker?.controller ?? null;
    },
  });
}

export type ServiceWorkerModule = ReturnType<typeof makeServiceWorker>;
