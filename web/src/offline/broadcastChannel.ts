// "broadcastChannel": messages between this application's pages of the same origin.
type Listener = (data: unknown, event: MessageEvent) => void;

export function isSupported(): boolean {
  return typeof globalThis.BroadcastChannel === 'function';
}

export function create(name: string) {
  if (!isSupported()) throw new Error('broadcastChannel: BroadcastChannel is not available in this environment');
  const channel = new BroadcastChannel(name);
  const listeners = new Set<Listener>();
  channel.addEventListener('message', (event: MessageEvent) => {
    for (const fn of [...listeners]) {
      try {
        fn(event.data, event);
      } catch (e) {
        console.error('broadcastChannel listener error:', e);
      }
    }
  });
  const off = (fn: Listener) => {
    listeners.delete(fn);
  };
  return {
    name,
    post: (data: unknown) => channel.postMessage(data),
    on(fn: Listener) {
      listeners.add(fn);
      return () => off(fn);
    },
    off,
    close() {
      listeners.clear();
      channel.close();
    },
  };
}
