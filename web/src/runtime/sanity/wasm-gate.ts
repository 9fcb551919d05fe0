// The WebAssembly gate. Compiling WebAssembly is turning bytes into code, so under the lockdown it is
// allowed only to holders of one capability object, handed out by this file. The real evaluators are
// captured first; the ambient ones are then removed (asynchronous) or poisoned (the synchronous
// constructors), and the gate becomes the only way left to compile.

type Evaluators = {
  compile: (bytes: BufferSource) => Promise<WebAssembly.Module>;
  instantiate: (module: WebAssembly.Module, imports?: WebAssembly.Imports) => Promise<WebAssembly.Instance>;
  compileStreaming?: (source: Response | PromiseLike<Response>) => Promise<WebAssembly.Module>;
  instantiateStreaming?: (source: Response | PromiseLike<Response>, imports?: WebAssembly.Imports) => Promise<unknown>;
  moduleImports: (module: WebAssembly.Module) => WebAssembly.ModuleImportDescriptor[];
  Module: typeof WebAssembly.Module;
  Instance: typeof WebAssembly.Instance;
  Memory: typeof WebAssembly.Memory;
};

/** The throwing function that takes the place of every removed evaluator. */
export const evaluatorRemoved = function evaluatorRemoved(): never {
  throw new TypeError('lockdown: evaluator removed');
};

const EMPTY_MODULE = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);

// Identity, not shape, is the authorisation: this object never leaves the gate except by issueCapability.
const CAPABILITY: object = Object.freeze(Object.create(null));
let captured: Evaluators | null = null;
let armed = false;

type Realm = { WebAssembly?: typeof WebAssembly };

/** Keeps the real evaluators of the realm (first call wins); answers whether WebAssembly exists. */
export function captureRealEvaluators(realm: Realm = globalThis as Realm): boolean {
  const W = realm.WebAssembly;
  if (!W) return false;
  if (!captured) {
    const w = W as typeof WebAssembly & Record<string, unknown>;
    captured = {
      compile: W.compile.bind(W),
      instantiate: W.instantiate.bind(W) as Evaluators['instantiate'],
      compileStreaming: typeof w.compileStreaming === 'function' ? W.compileStreaming.bind(W) : undefined,
      instantiateStreaming: typeof w.instantiateStreaming === 'function' ? W.instantiateStreaming.bind(W) : undefined,
      moduleImports: W.Module.imports.bind(W.Module),
      Module: W.Module,
      Instance: W.Instance,
      Memory: W.Memory,
    };
  }
  return true;
}

/** Replaces the synchronous constructors by the throwing function and proves that it took. */
export function poisonSyncConstructors(realm: Realm = globalThis as Realm): void {
  const W = realm.WebAssembly as (typeof WebAssembly & Record<string, unknown>) | undefined;
  if (!W) return;
  if (!captured) throw new TypeError('lockdown: wasm gate must capture the real evaluators before poisoning');
  for (const slot of ['Module', 'Instance']) {
    try {
      Object.defineProperty(W, slot, { value: evaluatorRemoved, writable: false, configurable: false, enumerable: false });
    } catch {
      // checked below
    }
    if (W[slot] !== evaluatorRemoved) {
      throw new TypeError(
        `lockdown: wasm gate failed to poison WebAssembly.${slot} (namespace already hardened?) — the synchronous compile path is OPEN`,
      );
    }
  }
  let compiled = true;
  try {
    new (W.Module as unknown as new (b: Uint8Array) => unknown)(EMPTY_MODULE);
  } catch {
    compiled = false;
  }
  if (compiled) throw new TypeError('lockdown: wasm gate poison had NO EFFECT — new WebAssembly.Module still compiles');
}

/** From now on loaders may not be handed a byte-fetching hook. There is no disarm. */
export function arm(): void {
  armed = true;
}

export function issueCapability(): object {
  return CAPABILITY;
}

export function assertByteSource(options: unknown): void {
  if (armed && options !== null && typeof options === 'object' && 'fetchBytes' in options) {
    throw new TypeError(
      'lockdown: wasmRuntime opts.fetchBytes is neutralised under lockdown (test-only seam); thread an absolute base URL instead',
    );
  }
}

function evaluators(capability: unknown): Evaluators {
  if (capability !== CAPABILITY) throw new TypeError('lockdown: WebAssembly compilation requires the fw wasm capability');
  if (!captured) throw new TypeError('lockdown: wasm gate not initialised');
  return captured;
}

export function compile(capability: unknown, bytes: BufferSource): Promise<WebAssembly.Module> {
  return evaluators(capability).compile(bytes);
}

export function instantiate(capability: unknown, module: WebAssembly.Module, imports?: WebAssembly.Imports): Promise<WebAssembly.Instance> {
  return evaluators(capability).instantiate(module, imports);
}

export function moduleImports(capability: unknown, module: WebAssembly.Module): WebAssembly.ModuleImportDescriptor[] {
  return evaluators(capability).moduleImports(module);
}
