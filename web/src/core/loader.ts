// The project's own loader for the core's WebAssembly module. The module is standalone (no generated
// glue): it imports a few WASI calls and one memory-growth notice, which are answered here, and
// exports oru_alloc / oru_free / oru_call / oru_result_ptr / oru_result_len.
// Every call passes bytes in and gets bytes out; failures come back as { code, message[, errno] }
// and are raised as CoreError, an Error carrying `code`.

export class CoreError extends Error {
  // A field, not an assignment: the page lockdown freezes Error.prototype, where `name` lives.
  override readonly name = 'CoreError';
  readonly code: string;
  readonly errno: number | undefined;
  constructor(code: string, message: string, errno?: number) {
    super(message);
    this.code = code;
    this.errno = errno;
  }
}

interface CoreExports {
  memory: WebAssembly.Memory;
  _initialize?: () => void;
  oru_alloc(n: number): number;
  oru_free(p: number): void;
  oru_call(name: number, nameLen: number, input: number, inputLen: number): number;
  oru_result_ptr(): number;
  oru_result_len(): number;
  oru_result_clear(): void;
}

export interface Core {
  /** Runs a call with raw bytes; returns the output bytes (a copy) or throws CoreError. */
  call(name: string, input?: Uint8Array | string): Uint8Array;
  /** Runs a call whose input and output are JSON. */
  callJson<T = unknown>(name: string, input?: unknown): T;
  readonly version: string;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

class ProcExit extends Error {
  constructor(readonly status: number) {
    super(`core exited with status ${status}`);
  }
}

function wasiImports(getMemory: () => WebAssembly.Memory, log: (line: string) => void) {
  const ENOSYS = 52;
  let pending = '';
  return {
    proc_exit(status: number): never {
      throw new ProcExit(status);
    },
    fd_write(fd: number, iovs: number, iovsLen: number, nwritten: number): number {
      const view = new DataView(getMemory().buffer);
      let total = 0;
      for (let i = 0; i < iovsLen; i++) {
        const ptr = view.getUint32(iovs + i * 8, true);
        const len = view.getUint32(iovs + i * 8 + 4, true);
        pending += decoder.decode(new Uint8Array(getMemory().buffer, ptr, len));
        total += len;
      }
      let nl: number;
      while ((nl = pending.indexOf('\n')) >= 0) {
        log(`[core fd ${fd}] ${pending.slice(0, nl)}`);
        pending = pending.slice(nl + 1);
      }
      view.setUint32(nwritten, total, true);
      return 0;
    },
    fd_close: () => ENOSYS,
    fd_seek: () => ENOSYS,
    environ_get: () => 0,
    environ_sizes_get(count: number, size: number): number {
      const view = new DataView(getMemory().buffer);
      view.setUint32(count, 0, true);
      view.setUint32(size, 0, true);
      return 0;
    },
    clock_time_get(_id: number, _precision: bigint, out: number): number {
      // Date.now, not performance.now: the page lockdown blocks the latter (and coarsens the former).
      new DataView(getMemory().buffer).setBigUint64(out, BigInt(Date.now()) * 1_000_000n, true);
      return 0;
    },
  };
}

type Instantiate = (module: WebAssembly.Module, imports: WebAssembly.Imports) => Promise<WebAssembly.Instance>;

/**
 * Instantiates the core from its compiled module or its bytes. The page passes a module compiled
 * through the lockdown's WebAssembly gate and the gate's `instantiate`.
 */
export async function loadCore(
  source: WebAssembly.Module | BufferSource,
  log: (line: string) => void = (line) => console.warn(line),
  instantiate: Instantiate = (m, imports) => WebAssembly.instantiate(m, imports),
): Promise<Core> {
  // Bytes are told apart from a module without `instanceof WebAssembly.Module`: under the strict
  // lockdown that constructor is poisoned.
  const isBytes = source instanceof ArrayBuffer || ArrayBuffer.isView(source);
  const module = isBytes ? await WebAssembly.compile(source as BufferSource) : (source as WebAssembly.Module);
  let memory: WebAssembly.Memory | undefined;
  const getMemory = () => {
    if (!memory) throw new Error('core memory used before instantiation');
    return memory;
  };
  const instance = await instantiate(module, {
    env: {
      emscripten_notify_memory_growth: () => {},
      // The C++ library's random device (new DOCX part identifiers) reads the platform's secure source.
      getentropy(ptr: number, len: number): number {
        const ENOSYS = 52;
        if (typeof crypto === 'undefined' || typeof crypto.getRandomValues !== 'function') return ENOSYS;
        for (let at = 0; at < len; at += 65536) crypto.getRandomValues(new Uint8Array(getMemory().buffer, ptr + at, Math.min(65536, len - at)));
        return 0;
      },
    },
    wasi_snapshot_preview1: wasiImports(getMemory, log),
  });
  const ex = instance.exports as unknown as CoreExports;
  memory = ex.memory;
  ex._initialize?.();

  function call(name: string, input: Uint8Array | string = new Uint8Array(0)): Uint8Array {
    const nameBytes = encoder.encode(name);
    const inBytes = typeof input === 'string' ? encoder.encode(input) : input;
    const namePtr = ex.oru_alloc(nameBytes.length);
    const inPtr = ex.oru_alloc(inBytes.length);
    let ok: number;
    try {
      new Uint8Array(ex.memory.buffer, namePtr, nameBytes.length).set(nameBytes);
      new Uint8Array(ex.memory.buffer, inPtr, inBytes.length).set(inBytes);
      ok = ex.oru_call(namePtr, nameBytes.length, inPtr, inBytes.length);
    } finally {
      ex.oru_free(namePtr);
      ex.oru_free(inPtr);
    }
    // Copy out before anything else can grow (and so detach) the memory.
    const out = new Uint8Array(ex.memory.buffer, ex.oru_result_ptr(), ex.oru_result_len()).slice();
    ex.oru_result_clear();
    if (!ok) {
      const err = JSON.parse(decoder.decode(out)) as { code: string; message: string; errno?: number };
      throw new CoreError(err.code, err.message, err.errno);
    }
    return out;
  }

  function callJson<T>(name: string, input?: unknown): T {
    const text = input === undefined ? '' : JSON.stringify(input);
    return JSON.parse(decoder.decode(call(name, text))) as T;
  }

  const version = callJson<{ version: string }>('core.version').version;
  return { call, callJson, version };
}
