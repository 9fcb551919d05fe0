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
import { browserLanguages, coreTexts } from './app/texts';
import { createWriter } from './app/writer';
import { registerFonts } from './view/fonts';

const sanity = applyBase();
// Before anything else can change WebAssembly, keep its real evaluators for the gate.
captureRealEvaluators(globalThis);

const services = createServices({ baseUrl: import.meta.url });
services.runtime.registerAll(pageModules());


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
  const texts = coreTexts(core, browserLanguages(navigator));
  const root = document.getElementById('writer') ?? document.body;
  const writer = createWriter({ root, core, texts, announce });
  // Pages are laid out with the metric-compatible fonts; once they arrive, line heights change.
  registerFonts(root.dataset.fonts ?? 'fonts/', document.baseURI, document.fonts);
  document.fonts?.addEventListener('loadingdone', () => writer.relayout());
  void document.fonts?.ready.then(() => writer.relayout());
  // The start screen replaces the loading line; the core's version stays for the about box.
  status?.classList.add('orw-visually-hidden');
  // The browser edition installs itself, works offline and updates; inside the native host there is
  // no service worker, so the update handle reports "unsupported" and no control shows.
  // The launch queue's first file opens in the writer.
  await wireOffline({
    win: window,
    doc: document,
    mount: document.body,
    t: texts.t,
    openFile: (handle) => writer.openHandle(handle),
    moreFiles: (handles) => announce(texts.t('announce.moreFiles', { n: handles.length })),
  });
}

/** Says something to assistive technology through a polite live region. */
function announce(text: string): void {
  let live = document.getElementById('app-announce');
  if (!live) {
    live = document.createElement('p');
    live.id = 'app-announce';
    live.className = 'orw-visually-hidden';
    live.setAttribute('aria-live', 'polite');
    document.body.append(live);
  }
  live.textContent = text;
}

services.domReady.loaded(() => {
  const root = document.getElementById('writer');
  if (root) root.dataset.sanity = sanity.applied ? 'base' : `off:${sanity.reason ?? 'unknown'}`;
});

void start();
