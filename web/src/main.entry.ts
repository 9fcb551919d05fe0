// The page's main script. The base tier of the lockdown is applied first, as the script is
// evaluated; then the shared runtime services are built, the page modules registered, the core
// loaded through the WebAssembly gate and its modules registered, and the browser edition's
// install and update controls wired. The application frame mounts here as it is built.
import { applyBase } from './runtime/sanity/base';
import { captureRealEvaluators } from './runtime/sanity/wasm-gate';
import type { Core } from './core/loader';
import { loadCoreThroughGate } from './core/startCore';
import { coreModules } from './modules/coreModules';
import { pageModules } from './modules/pageModules';
import { createServices } from './runtime/services';
import { wireOffline } from './offline/appWiring';
import { create as createUpdates, defaultWorkerUrl } from './offline/swUpdate';

const sanity = applyBase();
// Before anything else can change WebAssembly, keep its real evaluators for the gate.
captureRealEvaluators(globalThis);

const services = createServices({ baseUrl: import.meta.url });
services.runtime.registerAll(pageModules());

/** Texts of the message catalogue in the language the browser asks for. */
function translator(core: Core): (key: string) => string {
  const candidates = [...(navigator.languages ?? []), navigator.language].filter(Boolean);
  const { locale } = core.callJson<{ locale: string }>('i18n.choose', { candidates });
  return (key) => core.callJson<{ text: string }>('i18n.t', { locale, key }).text;
}

async function start(): Promise<void> {
  const status = document.getElementById('app-status');
  let core: Core;
  try {
    core = await loadCoreThroughGate(document.baseURI);
    services.runtime.registerAll(coreModules(core));
    if (status) status.textContent = `ORU Writer core ${core.version}`;
    document.documentElement.dataset.coreVersion = core.version;
  } catch (e) {
    if (status) status.textContent = `The writer could not start: ${(e as Error).message}`;
    // The offline worker still registers, so that a fixed version can reach this browser.
    void createUpdates(defaultWorkerUrl());
    throw e;
  }
  // The browser edition installs itself, works offline and updates; inside the native host there is
  // no service worker, so the update handle reports "unsupported" and no control shows.
  await wireOffline({ win: window, doc: document, mount: document.body, t: translator(core) });
}

services.domReady.loaded(() => {
  const root = document.getElementById('writer');
  if (root) root.dataset.sanity = sanity.applied ? 'base' : `off:${sanity.reason ?? 'unknown'}`;
});

void start();
