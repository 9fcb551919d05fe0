// Loads the core the way the page does: its bytes fetched from the page's own origin, compiled and
// instantiated only through the lockdown's WebAssembly gate (whose real evaluators the caller
// captured first, before anything else could change WebAssembly).
import { compile, instantiate, issueCapability } from '../runtime/sanity/wasm-gate';
import { loadCore, type Core } from './loader';

export async function loadCoreThroughGate(baseURI: string, log: (line: string) => void = (line) => console.warn(line)): Promise<Core> {
  const capability = issueCapability();
  const response = await fetch(new URL('oru-core.wasm', baseURI));
  if (!response.ok) throw new Error(`oru-core.wasm: HTTP ${response.status}`);
  const module = await compile(capability, await response.arrayBuffer());
  return loadCore(module, log, (m, imports) => instantiate(capability, m, imports));
}
