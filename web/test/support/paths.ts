// Where the tests find the build: ORU_BUILD_DIR (the Makefile sets it), else the folder above the
// bundled tests (build/web-test); the core's .wasm in its wasm/bin folder unless ORU_CORE_WASM
// names one built elsewhere.
import { join, resolve } from 'node:path';

export function buildDir(): string {
  return resolve(process.env.ORU_BUILD_DIR ?? join(import.meta.dirname, '..'));
}

export function coreWasmPath(): string {
  return resolve(process.env.ORU_CORE_WASM ?? join(buildDir(), 'wasm', 'bin', 'oru-core.wasm'));
}
