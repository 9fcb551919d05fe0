// The page's main script. For now it loads the core and shows its version; the application
// frame mounts here as it is built.
import { loadCore } from './core/loader';

async function start(): Promise<void> {
  const status = document.getElementById('app-status');
  try {
    const response = await fetch(new URL('oru-core.wasm', document.baseURI));
    const core = await loadCore(await response.arrayBuffer());
    if (status) status.textContent = `ORU Writer core ${core.version}`;
    document.documentElement.dataset.coreVersion = core.version;
  } catch (e) {
    if (status) status.textContent = `The writer could not start: ${(e as Error).message}`;
    throw e;
  }
}

void start();
