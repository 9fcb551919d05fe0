// The page modules whose logic lives in the core: each is a thin facade that hands bytes to the
// core and returns its results, or raises its errors (CoreError, carrying the core's `code`).
//
// Core calls these facades expect (name: input -> output). "env" is an envelope (envelope.ts: a
// JSON header line, a line feed, the bytes); "packed" is a packed set of entries.
//   core.version        : -                                   -> {"version"}
//   xml.parse           : XML text, UTF-8                     -> JSON element record
//   xml.serialize       : JSON element record                 -> text (declaration, CR LF, tree), UTF-8
//   xml.serializeNode   : JSON element or text record         -> text, UTF-8
//   crc32.append        : env {crc} + bytes                   -> {"crc"}   (crc: the running register, -1 to start)
//   deflate.deflate     : env {level, lazy, mem} + bytes      -> bytes
//   deflate.inflate     : env {maxOutput} + bytes             -> bytes
//   zip.zip             : packed {options} + entries          -> archive bytes
//   zip.list            : env {} + archive bytes              -> {"entries":[{name,size,originalSize,compression}]}
//   zip.unzip           : env {safe, maxOutput, verify, only?} + archive bytes -> packed entries
//   opcPackage.read     : env {maxParts, maxUncompressed, maxRatio, maxDepth} + bytes -> JSON package record
//   docx.open, odt.open : env {name, ...options} + file bytes -> JSON {doc, origin, losses}
//   docx.save, odt.save : JSON {doc, origin, options}         -> env {losses} + file bytes
//   md.parse            : env {options} + Markdown text       -> JSON tree
//   md.read             : env {name, ...options} + file bytes -> JSON {doc, origin, losses}
//   md.write            : JSON {doc, options}                 -> env {losses} + file bytes
// A call the core does not have yet fails with "bridge/unknown-call".
import type { Core } from '../core/loader';
import type { ModuleDefinition } from '../runtime/moduleRuntime';
import { envelope, openEnvelope, pack, unpack, type Entries } from './envelope';

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

export interface XmlElement {
  type: 'element';
  name: string;
  attrs: Record<string, string>;
  children: XmlNode[];
}
export interface XmlText {
  type: 'text';
  value: string;
}
export type XmlNode = XmlElement | XmlText;

type Json = Record<string, unknown>;

function bytesOf(data: Uint8Array | ArrayBuffer | ArrayLike<number>): Uint8Array {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  return Uint8Array.from(data);
}

function jsonOf<T>(bytes: Uint8Array): T {
  return JSON.parse(decoder.decode(bytes)) as T;
}

/** A promise of the same work, done in a microtask. */
function later<T>(work: () => T): Promise<T> {
  return Promise.resolve().then(work);
}

export function xmlFacade(core: Core) {
  const parse = (text: string): XmlElement => jsonOf(core.call('xml.parse', encoder.encode(text)));
  const serialize = (root: XmlElement): string => decoder.decode(core.call('xml.serialize', JSON.stringify(root)));
  const serializeNode = (node: XmlNode): string => decoder.decode(core.call('xml.serializeNode', JSON.stringify(node)));
  const el = (name: string, attrs: Record<string, string> = {}, children: XmlNode[] = []): XmlElement => ({ type: 'element', name, attrs, children });
  const text = (value: string): XmlText => ({ type: 'text', value });
  return Object.freeze({ parse, serialize, serializeNode, el, text });
}

export function crc32Facade(core: Core) {
  /** The CRC-32 accumulator: the register lives here, the arithmetic in the core. */
  function create() {
    let crc = -1;
    return {
      append(bytes: Uint8Array) {
        crc = jsonOf<{ crc: number }>(core.call('crc32.append', envelope({ crc }, bytesOf(bytes)))).crc;
        return this;
      },
      get: () => (~crc) >>> 0,
    };
  }
  return Object.freeze({ create });
}

export function deflateFacade(core: Core) {
  const deflateSync = (data: Uint8Array, options: Json = {}) => core.call('deflate.deflate', envelope(options, bytesOf(data)));
  const inflateSync = (data: Uint8Array, options: Json = {}) => core.call('deflate.inflate', envelope(options, bytesOf(data)));
  return Object.freeze({
    deflateSync,
    inflateSync,
    deflate: (data: Uint8Array, options?: Json) => later(() => deflateSync(data, options)),
    inflate: (data: Uint8Array, options?: Json) => later(() => inflateSync(data, options)),
  });
}

export interface UnzipOptions {
  safe?: boolean;
  maxOutput?: number;
  verify?: boolean;
  filter?: (entry: { name: string; size: number; originalSize: number; compression: number }) => boolean;
}

export function zipFacade(core: Core) {
  const zipSync = (files: Entries, options: Json = {}) => core.call('zip.zip', pack(files, { options }));
  function unzipSync(archive: Uint8Array, options: UnzipOptions = {}): Entries {
    const { filter, ...rest } = options;
    let only: string[] | undefined;
    if (filter) {
      // The filter runs here, before any entry's data is touched, in directory order.
      const listing = jsonOf<{ entries: Array<Parameters<NonNullable<UnzipOptions['filter']>>[0]> }>(
        core.call('zip.list', envelope({}, bytesOf(archive))),
      );
      only = listing.entries.filter((entry) => filter(entry)).map((entry) => entry.name);
    }
    return unpack(core.call('zip.unzip', envelope({ ...rest, ...(only ? { only } : {}) }, bytesOf(archive)))).entries;
  }
  return Object.freeze({
    zipSync,
    unzipSync,
    zip: (files: Entries, options?: Json) => later(() => zipSync(files, options)),
    unzip: (archive: Uint8Array, options?: UnzipOptions) => later(() => unzipSync(archive, options)),
  });
}

export function opcPackageFacade(core: Core) {
  return Object.freeze({
    read: (bytes: Uint8Array, options: Json = {}) => jsonOf<Json>(core.call('opcPackage.read', envelope(options, bytesOf(bytes)))),
  });
}

/** A format adapter: open(bytes, name, options) -> { doc, origin }, save(doc, origin, options) -> { bytes, losses }. */
export function adapterFacade(core: Core, kind: 'docx' | 'odt') {
  return Object.freeze({
    kind,
    open(bytes: Uint8Array, name: string, options: Json = {}) {
      return jsonOf<{ doc: unknown; origin: unknown; losses?: unknown }>(core.call(`${kind}.open`, envelope({ ...options, name }, bytesOf(bytes))));
    },
    save(doc: unknown, origin: unknown, options: Json = {}) {
      const { header, bytes } = openEnvelope<{ losses?: unknown }>(core.call(`${kind}.save`, JSON.stringify({ doc, origin, options })));
      return { bytes: bytes.slice(), losses: header.losses ?? [] };
    },
  });
}

export function mdFacade(core: Core) {
  return Object.freeze({
    parse: (text: string, options: Json = {}) => jsonOf<Json>(core.call('md.parse', envelope(options, encoder.encode(text)))),
    read: (bytes: Uint8Array, name: string, options: Json = {}) =>
      jsonOf<{ doc: unknown; origin: unknown; losses?: unknown }>(core.call('md.read', envelope({ ...options, name }, bytesOf(bytes)))),
    write(doc: unknown, options: Json = {}) {
      const { header, bytes } = openEnvelope<{ losses?: unknown }>(core.call('md.write', JSON.stringify({ doc, options })));
      return { bytes: bytes.slice(), losses: header.losses ?? [] };
    },
  });
}

/** The definitions of the core-backed modules, ready for the page's module runtime. */
export function coreModules(core: Core): ModuleDefinition[] {
  const v = '1.0.0';
  return [
    { name: 'core', version: v, type: 'fw.io.codec', factory: () => Object.freeze({ call: core.call, callJson: core.callJson, version: core.version }) },
    { name: 'xml', version: v, type: 'fw.io.codec', factory: () => xmlFacade(core) },
    { name: 'crc32', version: v, type: 'fw.io.calc', factory: () => crc32Facade(core) },
    { name: 'deflate', version: v, type: 'fw.io.compress', factory: () => deflateFacade(core) },
    { name: 'zip', version: v, type: 'fw.io.compress', dependencies: ['deflate', 'crc32'], factory: () => zipFacade(core) },
    { name: 'opcPackage', version: v, dependencies: ['zip', 'xml'], factory: () => opcPackageFacade(core) },
    { name: 'docx', version: v, dependencies: ['opcPackage', 'xml'], factory: () => adapterFacade(core, 'docx') },
    { name: 'odt', version: v, dependencies: ['zip', 'xml'], factory: () => adapterFacade(core, 'odt') },
    { name: 'md', version: v, factory: () => mdFacade(core) },
  ];
}
