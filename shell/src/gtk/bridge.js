// The page side of the GTK backend, injected before every other script: what a web view of the
// desktop shell gives its page. `__oruShell.invoke(command, args)` calls a host command and
// resolves with its JSON answer; `__oruShell.webview` is the message object that receives the
// host's messages ("message" events with `data` and `additionalObjects`). Launched files arrive as
// handle-like objects backed by host commands and an opaque token: the page never sees a path.
(() => {
  const handler = globalThis.webkit?.messageHandlers?.oru;
  if (!handler || typeof handler.postMessage !== 'function') return;
  const post = handler.postMessage.bind(handler);
  const freeze = Object.freeze;
  const define = (name, value) =>
    Object.defineProperty(globalThis, name, { value, writable: false, configurable: false, enumerable: false });

  const invoke = async (command, args = {}) => {
    try {
      return await post({ command: String(command), args: JSON.stringify(args ?? {}) });
    } catch (e) {
      throw new Error(typeof e === 'string' ? e : String(e?.message ?? e));
    }
  };

  const fromBase64 = (text) => {
    const bin = atob(text);
    const out = new Uint8Array(bin.length);
    for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  };
  const toBase64 = (bytes) => {
    let bin = '';
    for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(bin);
  };
  const toBytes = async (data) => {
    if (typeof data === 'string') return new TextEncoder().encode(data);
    if (data instanceof Blob) return new Uint8Array(await data.arrayBuffer());
    if (data instanceof ArrayBuffer) return new Uint8Array(data.slice(0));
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
    throw new TypeError('write: unsupported data');
  };

  const tokens = new WeakMap();

  // A writable stream-like object: the bytes gather in memory and replace the file on close().
  const makeWritable = (token) => {
    let content = new Uint8Array(0);
    let position = 0;
    let closed = false;
    const check = () => {
      if (closed) throw new TypeError('the writable is closed');
    };
    const writeAt = (bytes, at) => {
      const end = at + bytes.length;
      if (end > content.length) {
        const grown = new Uint8Array(end);
        grown.set(content);
        content = grown;
      }
      content.set(bytes, at);
      position = end;
    };
    return freeze({
      async write(chunk) {
        check();
        if (chunk && typeof chunk === 'object' && 'type' in chunk && !(chunk instanceof Blob) && !ArrayBuffer.isView(chunk)) {
          if (chunk.type === 'seek') position = Number(chunk.position) || 0;
          else if (chunk.type === 'truncate') content = content.slice(0, Number(chunk.size) || 0), (position = Math.min(position, content.length));
          else if (chunk.type === 'write') writeAt(await toBytes(chunk.data), chunk.position ?? position);
          else throw new TypeError('write: unknown type');
          return;
        }
        writeAt(await toBytes(chunk), position);
      },
      async seek(at) {
        check();
        position = Number(at) || 0;
      },
      async truncate(size) {
        check();
        content = content.slice(0, Number(size) || 0);
        position = Math.min(position, content.length);
      },
      async close() {
        check();
        closed = true;
        await invoke('oru_file_write', { token, data: toBase64(content) });
      },
      async abort() {
        closed = true;
      },
    });
  };

  const makeHandle = (ref) => {
    const token = String(ref.token);
    const handle = freeze({
      kind: 'file',
      name: String(ref.name),
      async getFile() {
        const r = await invoke('oru_file_read', { token });
        return new File([fromBase64(r.data)], r.name, { lastModified: r.lastModified });
      },
      async createWritable() {
        return makeWritable(token);
      },
      async queryPermission() {
        return 'granted';
      },
      async requestPermission() {
        return 'granted';
      },
      async isSameEntry(other) {
        return tokens.get(other) === token;
      },
    });
    tokens.set(handle, token);
    return handle;
  };

  const listeners = new Set();
  const webview = freeze({
    addEventListener(type, fn) {
      if (type === 'message' && typeof fn === 'function') listeners.add(fn);
    },
    removeEventListener(type, fn) {
      if (type === 'message') listeners.delete(fn);
    },
  });
  define('__oruShell', freeze({ invoke, webview }));
  // Called by the host with the message's JSON value and the attached files.
  define('__oruShellDeliver', (data, files) => {
    const event = freeze({ type: 'message', data, additionalObjects: freeze((files ?? []).map(makeHandle)) });
    for (const fn of [...listeners]) {
      try {
        fn(event);
      } catch (e) {
        queueMicrotask(() => {
          throw e;
        });
      }
    }
  });
})();
