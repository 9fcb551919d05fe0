// The page's main script. The base tier of the lockdown is applied first, as the script is
// evaluated; then the shared runtime services are built, the page modules registered, the core
// loaded through the WebAssembly gate and its modules registered. The application frame mounts
// here as it is built.
import { applyBase } from './runtime/sanity/base';
import { captureRealEvaluators, compile, instantiate, issueCapability } from './runtime/sanity/wasm-gate';
import { loadCore } from './core/loader';
import { coreModules } from './modules/coreModules';
import { pageModules } from './modules/pageModules';
import { createServices } from './runtime/services';
import { create as createUpdates, defaultWorkerUrl } from './offline/swUpdate';

const sanity = applyBase();
// Before anything else can change WebAssembly, keep its real evaluators for the gate.
captureRealEvaluators(globalThis);

const services = createServices({ baseUrl: import.meta.url });
services.runtime.registerAll(pageModules());

async function loadCoreThroughGate() {
  const capability = issueCapability();
  const response = await fetch(new URL('oru-core.wasm', document.baseURI));
  if (!response.ok) throw new Error(`oru-core.wasm: HTTP ${response.status}`);
  const module = await compile(capability, await response.arrayBuffer());
  return loadCore(module, (line) => console.warn(line), (m, imports) => instantiate(capability, m, imports));
}

async function start(): Promise<void> {
  const status = document.getElementById('app-status');
  try {
    const core = await loadCoreThroughGate();
    services.runtime.registerAll(coreModules(core));
    if (status) status.textContent = `ORU Writer core ${core.version}`;
    document.documentElement.dataset.coreVersion = core.version;
  } catch (e) {
    if (status) status.textContent = `The writer could not start: ${(e as Error).message}`;
    throw e;
  }
}

services.domReady.loaded(() => {
  const root = document.getElementById('writer');
  if (root) root.dataset.sanity = sanity.applied ? 'base' : `off:${sanity.reason ?? 'unknown'}`;
});

// The browser edition works offline; inside the native host there is no service worker and the
// handle simply reports "unsupported".
void createUpdates(defaultWorkerUrl());

void start();
