// The offline worker (sw.js) of the browser edition. It keeps a cache of the application's own
// files: the essential ones are fetched when a version installs, the others (fonts, help pages) as
// the page first asks for them. Requests go to the network first so that a reachable server always
// wins, and to the cache when the network fails. A new version waits until the page asks it to
// take over ("oru-sw-skip-waiting"), and answers "oru-sw-version" on the port it is given.
// The native host does not serve this file; its boot script removes any registration.
import pkg from '../../package.json';

const sw = self as unknown as ServiceWorkerGlobalScope;

const VERSION: string = pkg.version;
const CACHE_PREFIX = 'oru-writer-';
const CACHE = `${CACHE_PREFIX}${VERSION}`;

// Without these the page cannot start offline: a version that cannot cache them does not install.
const ESSENTIAL = ['./', 'index.html', 'main.js', 'oru-core.wasm', 'manifest.webmanifest'];
// Cached when present; their absence does not stop the install.
const OPTIONAL = ['icons/icon.svg', 'icons/icon-192.png', 'icons/icon-512.png', 'sanity/base.js', 'sanity/wasm-gate.js', 'sanity/lockdown.js'];

function appUrl(path: string): string {
  return new URL(path, sw.registration.scope).href;
}

async function precache(): Promise<void> {
  const cache = await caches.open(CACHE);
  await cache.addAll(ESSENTIAL.map((p) => new Request(appUrl(p), { cache: 'reload' })));
  await Promise.all(
    OPTIONAL.map(async (p) => {
      try {
        const res = await fetch(new Request(appUrl(p), { cache: 'reload' }));
        if (res.ok) await cache.put(appUrl(p), res);
      } catch {
        // optional
      }
    }),
  );
}

sw.addEventListener('install', (event) => {
  event.waitUntil(precache());
});

sw.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (name.startsWith(CACHE_PREFIX) && name !== CACHE) await caches.delete(name);
      await sw.clients.claim();
    })(),
  );
});

function isOwnFile(request: Request): boolean {
  if (request.method !== 'GET') return false;
  const url = new URL(request.url);
  return url.origin === sw.location.origin && url.href !== sw.location.href;
}

async function networkFirst(request: Request): Promise<Response> {
  const cache = await caches.open(CACHE);
  try {
    const res = await fetch(request);
    if (res.ok && res.type === 'basic') await cache.put(request, res.clone());
    return res;
  } catch (e) {
    const hit = (await cache.match(request, { ignoreSearch: true })) ??
      (request.mode === 'navigate' ? await cache.match(appUrl('index.html')) : undefined);
    if (hit) return hit;
    throw e;
  }
}

sw.addEventListener('fetch', (event) => {
  if (isOwnFile(event.request)) event.respondWith(networkFirst(event.request));
});

sw.addEventListener('message', (event) => {
  const type = (event.data as { type?: unknown } | null)?.type;
  if (type === 'oru-sw-skip-waiting') void sw.skipWaiting();
  else if (type === 'oru-sw-version') event.ports[0]?.postMessage({ version: VERSION });
});
