// A test-only page script (bundled by the page tests at run time, never shipped): the page's own
// start-up sequence (base lockdown, the gate's evaluators, the shared services, the page modules,
// the core loaded from the origin through the gate, the core-backed modules), with the module
// runtime exposed on `window.harness` so that tests can resolve modules in a real page realm.
import { loadCoreThroughGate } from '../../src/core/startCore';
import { coreModules } from '../../src/modules/coreModules';
import { pageModules } from '../../src/modules/pageModules';
import { applyBase } from '../../src/runtime/sanity/base';
import { captureRealEvaluators } from '../../src/runtime/sanity/wasm-gate';
import { createServices } from '../../src/runtime/services';

const sanity = applyBase();
captureRealEvaluators(globalThis);
const services = createServices({ baseUrl: import.meta.url });
services.runtime.registerAll(pageModules());
const core = await loadCoreThroughGate(new URL('/', location.href).href);
services.runtime.registerAll(coreModules(core));

Object.defineProperty(window, 'harness', {
  value: Object.freeze({ runtime: services.runtime, sanity, version: core.version }),
  enumerable: false,
});
