// The page-service modules the main script registers at start: the markup rules and filter and
// the browser-edition services (offline worker, install prompt, updates, channels).
import * as broadcastChannel from '../offline/broadcastChannel';
import * as installPrompt from '../offline/installPrompt';
import { makeServiceWorker, type ServiceWorkerModule } from '../offline/serviceWorker';
import * as swUpdate from '../offline/swUpdate';
import type { ModuleDefinition } from '../runtime/moduleRuntime';
import { makeSanitizer } from '../runtime/sanitize';
import { secPolicy, type SecPolicy } from '../runtime/secPolicy';

export function pageModules(): ModuleDefinition[] {
  return [
    { name: 'secPolicy', version: '1.0.0', type: 'fw.dom.rendering', dependencies: [], factory: () => secPolicy },
    {
      name: 'sanitize',
      version: '1.0.0',
      type: 'fw.dom.rendering',
      dependencies: ['secPolicy'],
      factory: (policy: SecPolicy) => makeSanitizer(policy),
    },
    { name: 'serviceWorker', version: '1.0.0', type: 'fw.dom.sw', dependencies: [], factory: () => makeServiceWorker() },
    {
      name: 'installPrompt',
      version: '1.0.0',
      type: 'fw.dom.sw',
      factory: () => Object.freeze({ install: installPrompt.install, launchQueue: installPrompt.launchQueue }),
    },
    {
      name: 'swUpdate',
      version: '1.0.0',
      type: 'fw.dom.sw',
      dependencies: ['serviceWorker'],
      factory: (_sw: ServiceWorkerModule) =>
        Object.freeze({ create: swUpdate.create, DEFAULT_MESSAGES: swUpdate.DEFAULT_MESSAGES, defaultWorkerUrl: swUpdate.defaultWorkerUrl }),
    },
    {
      name: 'broadcastChannel',
      version: '1.0.0',
      type: 'fw.dom.net',
      factory: () => Object.freeze({ isSupported: broadcastChannel.isSupported, create: broadcastChannel.create }),
    },
  ];
}
