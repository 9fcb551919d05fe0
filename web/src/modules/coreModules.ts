// The page modules whose logic lives in the core: each is a thin facade that hands bytes to the
// core and returns its results, or raises its errors (CoreError, carrying the core's `code`).
//
// The core calls behind them are registered in core/wasm/calls_<area>.cpp, which document each
// call's input and output; the binary framings of deflate, zip and crc32 are written and read by
// frame.ts. In short (name: input -> output):
//   core.version        : -                                   -> {"version"}
//   xml.parse           : XML text, UTF-8                     -> JSON element record
//   xml.serialize       : JSON element record                 -> text (declaration, CR LF, tree), UTF-8
//   xml.serializeNode   : JSON element or text record         -> text, UTF-8
//   crc32.compute       : bytes                               -> u32 CRC-32
//   deflate.deflateSync : level, flags, mem, dictionary, data -> compressed bytes
//   deflate.inflateSync : flags, maxOutput, dictionary, data  -> decompressed bytes
//   zip.zipSync         : flags, level, mtime, entries        -> archive bytes
//   zip.list            : archive bytes                       -> [{name,size,originalSize,compression}]
//   zip.unzipSync       : flags, maxOutput, names?, archive   -> entries
//   md.parse            : {"text","options"?}                 -> JSON tree
//   md.renderHtml       : {"text","options"?}                 -> {"html"}
//   md.renderMarkdown   : {"text","options"?}                 -> {"markdown"}
//   md.read             : {"text","blank"}                    -> {"handle","losses"}
//   md.write            : {"handle"}                          -> {"text","losses"}
// "env" is an envelope (envelope.ts: a JSON header line, a line feed, the bytes); "packed" one whose
// header lists entries { name, size } whose bytes follow in that order:
//   opcPackage.read     : env {maxParts, maxUncompressed, maxRatio, maxDepth} + archive
//                         -> {contentTypes, parts: {name: {size, contentType}}, rels}
//   opcPackage.write    : packed {contentTypes, rels, mtime?} + the parts -> archive bytes
// Calls the core does not have yet, which fail with "bridge/unknown-call" until they land:
//   docx.open, odt.open : env {name, ...options} + file bytes -> JSON {doc, origin, losses}
//   docx.save, odt.save : JSON {doc, origin, options}         -> env {losses} + file bytes
import { CoreError, type Core } from '../core/loader';
import type { ModuleDefinition } from '../runtime/moduleRuntime';
import { envelope, openEnvelope, pack, type Entries } from './envelope';
import { FrameReader, FrameWriter } from './frame';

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

// CRC-32 of a concatenation from the CRCs of its parts (the GF(2) method: the first CRC is carried
// through as many zero bytes as the second part holds, then the two are added).
function gf2Times(matrix: Uint32Array, vector: number): number {
  let sum = 0;
  for (let i = 0, v = vector >>> 0; v !== 0; i++, v >>>= 1) if (v & 1) sum ^= matrix[i];
  return sum >>> 0;
}

function gf2Square(square: Uint32Array, matrix: Uint32Array): void {
  for (let n = 0; n < 32; n++) square[n] = gf2Times(matrix, matrix[n]);
}

export function crc32Combine(crc1: number, crc2: number, length2: number): number {
  if (length2 <= 0) return crc1 >>> 0;
  const even = new Uint32Array(32);
  const odd = new Uint32Array(32);
  odd[0] = 0xedb88320; // the operator for one zero bit
  for (let n = 1, row = 1; n < 32; n++, row <<= 1) odd[n] = row >>> 0;
  gf2Square(even, odd); // two zero bits
  gf2Square(odd, even); // four zero bits
  let crc = crc1 >>> 0;
  let left = length2;
  do {
    gf2Square(even, odd); // first pass: one zero byte
    if (left % 2) crc = gf2Times(even, crc);
    left = Math.floor(left / 2);
    if (left === 0) break;
    gf2Square(odd, even);
    if (left % 2) crc = gf2Times(odd, crc);
    left = Math.floor(left / 2);
  } while (left !== 0);
  return (crc ^ crc2) >>> 0;
}

export function crc32Facade(core: Core) {
  const compute = (bytes: Uint8Array): number => new FrameReader(core.call('crc32.compute', bytes), 'crc32').le(4);
  /** The CRC-32 accumulator: each appended part is summed by the core and joined to the rest here. */
  function create() {
    let crc = 0; // the CRC of everything appended so far (0 for nothing)
    return {
      append(data: Uint8Array | ArrayBuffer | ArrayLike<number>) {
        const bytes = bytesOf(data);
        if (bytes.length > 0) crc = crc32Combine(crc, compute(bytes), bytes.length);
        return this;
      },
      get: () => crc,
    };
  }
  return Object.freeze({ create });
}

/** A level for the one-byte field: 255 asks for the default; the core clamps the rest to 0..9. */
function levelByte(level: unknown): number {
  if (typeof level !== 'number' || !Number.isFinite(level)) return 255;
  return Math.min(9, Math.max(0, Math.trunc(level)));
}

function optionalBytes(value: unknown, what: string): Uint8Array {
  if (value === undefined || value === null) return new Uint8Array(0);
  if (value instanceof Uint8Array || value instanceof ArrayBuffer || Array.isArray(value)) return bytesOf(value as Uint8Array);
  throw new TypeError(`${what} must be a byte array`);
}

function maxOutputOf(value: unknown): number | undefined {
  if (value === undefined || value === null || value === Infinity) return undefined;
  if (typeof value !== 'number' || !(value >= 0)) throw new TypeError('maxOutput must be a number of at least 0');
  return Math.min(Math.floor(value), Number.MAX_SAFE_INTEGER);
}

export interface DeflateOptions {
  level?: number;
  lazy?: boolean;
  mem?: number;
  dictionary?: Uint8Array;
}

export interface InflateOptions {
  dictionary?: Uint8Array;
  maxOutput?: number;
  /** A caller's buffer: the output is copied into it and a view of the written part returned. */
  out?: Uint8Array;
}

export function deflateFacade(core: Core) {
  function deflateSync(data: Uint8Array | ArrayLike<number>, options: DeflateOptions = {}): Uint8Array {
    const mem = typeof options.mem === 'number' && Number.isFinite(options.mem) ? Math.min(255, Math.max(0, Math.trunc(options.mem))) : undefined;
    const frame = new FrameWriter()
      .u8(levelByte(options.level))
      .u8((options.lazy === true ? 1 : 0) | (mem !== undefined ? 2 : 0))
      .u8(mem ?? 0)
      .sized(optionalBytes(options.dictionary, 'deflate.deflateSync: dictionary'), 4)
      .bytes(bytesOf(data));
    return core.call('deflate.deflateSync', frame.finish());
  }

  function inflateSync(data: Uint8Array | ArrayLike<number>, options: InflateOptions = {}): Uint8Array {
    if ('onEnd' in options) throw new TypeError('deflate.inflateSync: onEnd is not offered by this module');
    const out = options.out;
    if (out !== undefined && !(out instanceof Uint8Array)) throw new TypeError('deflate.inflateSync: out must be a Uint8Array');
    const asked = maxOutputOf(options.maxOutput);
    // With a caller's buffer the core stops at the buffer's size; going past it is the buffer's
    // error, not the output limit's.
    const bufferBound = out !== undefined && (asked === undefined || out.length < asked);
    const limit = bufferBound ? out.length : asked;
    const frame = new FrameWriter()
      .u8(limit !== undefined ? 1 : 0)
      .le(limit ?? 0, 8)
      .sized(optionalBytes(options.dictionary, 'deflate.inflateSync: dictionary'), 4)
      .bytes(bytesOf(data));
    let result: Uint8Array;
    try {
      result = core.call('deflate.inflateSync', frame.finish());
    } catch (e) {
      if (bufferBound && (e as CoreError).code === 'EMAXOUT') throw new CoreError('EBADSTREAM', 'output exceeds provided buffer', 8);
      throw e;
    }
    if (!out) return result;
    out.set(result, 0);
    return out.subarray(0, result.length);
  }

  return Object.freeze({
    deflateSync,
    inflateSync,
    deflate: (data: Uint8Array, options?: DeflateOptions) => later(() => deflateSync(data, options)),
    inflate: (data: Uint8Array, options?: InflateOptions) => later(() => inflateSync(data, options)),
  });
}

export interface EntryInfo {
  name: string;
  size: number;
  originalSize: number;
  compression: number;
}

export interface UnzipOptions {
  safe?: boolean;
  maxOutput?: number;
  verify?: boolean;
  filter?: (entry: EntryInfo) => boolean;
}

export interface ZipOptions {
  level?: number;
  mtime?: Date | number;
}

/** A file, a file with options of its own, or a folder. */
export type ZipInput = Uint8Array | [Uint8Array, ZipOptions] | { [name: string]: ZipInput };
export type FileMap = { [name: string]: ZipInput };

const UNSUPPORTED_ENTRY_OPTIONS = ['comment', 'extra', 'lazy', 'mem'] as const;

function checkEntryOptions(options: Record<string, unknown>): void {
  for (const key of UNSUPPORTED_ENTRY_OPTIONS) {
    if (options[key] !== undefined) throw new TypeError(`zip.zipSync: the entry option ${key} is not offered by this module`);
  }
}

/** Seconds since 1970 of a date or a time value in milliseconds. */
function secondsOf(mtime: Date | number, what: string): number {
  const ms = mtime instanceof Date ? mtime.getTime() : mtime;
  if (typeof ms !== 'number' || !Number.isFinite(ms)) throw new TypeError(`${what}: mtime must be a date or a time value`);
  return Math.floor(ms / 1000);
}

function isFileWithOptions(value: ZipInput): value is [Uint8Array, ZipOptions] {
  return Array.isArray(value) && value.length === 2 && value[0] instanceof Uint8Array;
}

/** The file map flattened depth first: a folder "d" becomes "d/" followed by its members. */
function flatten(map: FileMap, prefix = '', out: Array<{ name: string; data: Uint8Array; level?: number }> = []) {
  for (const name of Object.keys(map)) {
    const value = map[name];
    const full = prefix + name;
    if (value instanceof Uint8Array) out.push({ name: full, data: value });
    else if (isFileWithOptions(value)) {
      const own = value[1] ?? {};
      checkEntryOptions(own as Record<string, unknown>);
      if (own.mtime !== undefined) throw new TypeError(`zip.zipSync: ${full}: an entry's own mtime is not offered by this module`);
      out.push({ name: full, data: value[0], level: own.level });
    } else if (value && typeof value === 'object' && !Array.isArray(value) && !ArrayBuffer.isView(value)) {
      out.push({ name: `${full}/`, data: new Uint8Array(0) });
      flatten(value as FileMap, `${full}/`, out);
    } else throw new TypeError(`zip.zipSync: ${full} must be a byte array, a [bytes, options] pair or a folder`);
  }
  return out;
}

export function zipFacade(core: Core) {
  function zipSync(files: FileMap, options: ZipOptions = {}): Uint8Array {
    checkEntryOptions(options as Record<string, unknown>);
    const entries = flatten(files);
    const hasLevel = typeof options.level === 'number' && Number.isFinite(options.level);
    const frame = new FrameWriter()
      .u8((hasLevel ? 1 : 0) | (options.mtime !== undefined ? 2 : 0))
      .u8(hasLevel ? levelByte(options.level) : 0)
      .i64(options.mtime !== undefined ? secondsOf(options.mtime, 'zip.zipSync') : 0)
      .le(entries.length, 4);
    for (const entry of entries) {
      const own = typeof entry.level === 'number' && Number.isFinite(entry.level);
      frame
        .text(entry.name, 2)
        .u8(own ? 1 : 0)
        .u8(own ? levelByte(entry.level) : 0)
        .sized(entry.data, 4);
    }
    return core.call('zip.zipSync', frame.finish());
  }

  function list(archive: Uint8Array): EntryInfo[] {
    return jsonOf<EntryInfo[]>(core.call('zip.list', archive));
  }

  function unzipSync(data: Uint8Array | ArrayBuffer, options: UnzipOptions = {}): Entries {
    const archive = bytesOf(data);
    const { filter } = options;
    if (filter !== undefined && typeof filter !== 'function') throw new TypeError('zip.unzipSync: filter must be a function');
    const maxOutput = maxOutputOf(options.maxOutput);
    // The filter runs here, before any entry's data is touched, in directory order; what it throws
    // reaches the caller unchanged.
    const only = filter ? list(archive).filter((entry) => filter(entry)).map((entry) => entry.name) : undefined;
    const frame = new FrameWriter()
      .u8((options.safe !== false ? 1 : 0) | (options.verify !== false ? 2 : 0) | (maxOutput !== undefined ? 4 : 0) | (only ? 8 : 0))
      .le(maxOutput ?? 0, 8);
    if (only) {
      frame.le(only.length, 4);
      for (const name of only) frame.text(name, 2);
    }
    const reader = new FrameReader(core.call('zip.unzipSync', frame.bytes(archive).finish()), 'zip');
    const entries: Entries = Object.create(null) as Entries;
    for (let n = reader.le(4); n > 0; n--) {
      const name = reader.text(reader.le(4));
      entries[name] = reader.bytes(reader.le(4));
    }
    return entries;
  }

  return Object.freeze({
    zipSync,
    unzipSync,
    zip: (files: FileMap, options?: ZipOptions) => later(() => zipSync(files, options)),
    unzip: (archive: Uint8Array, options?: UnzipOptions) => later(() => unzipSync(archive, options)),
  });
}

export interface Relationship {
  Id: string;
  Type: string;
  Target: string;
  TargetMode?: string;
}

/** A package: content types, parts by absolute part name ("/word/document.xml"), relationships by owner. */
export interface OpcPackage {
  contentTypes: { defaults: Record<string, string>; overrides: Record<string, string> };
  parts: Record<string, Uint8Array>;
  rels: Record<string, Relationship[]>;
}

export interface OpcLimits {
  maxParts?: number;
  maxUncompressed?: number;
  maxRatio?: number;
  maxDepth?: number;
}

interface PackageListing {
  contentTypes: OpcPackage['contentTypes'];
  parts: Record<string, { size: number; contentType: string | null }>;
  rels: OpcPackage['rels'];
}

export function opcPackageFacade(core: Core, zip: ReturnType<typeof zipFacade> = zipFacade(core)) {
  /** Reads a package within its limits (a limit of 0 is off; a missing one keeps the default). */
  function read(data: Uint8Array | ArrayBuffer, options: OpcLimits = {}): OpcPackage {
    const archive = bytesOf(data);
    const { maxParts, maxUncompressed, maxRatio, maxDepth } = options;
    const listing = jsonOf<PackageListing>(
      core.call('opcPackage.read', envelope({ maxParts, maxUncompressed, maxRatio, maxDepth }, archive)),
    );
    // The package passed its limits; its parts' bytes come in one more pass over the archive
    // (part by part, each request would read the whole archive again).
    const names = Object.keys(listing.parts);
    const wanted = new Set(names.map((name) => name.slice(1)));
    const total = names.reduce((n, name) => n + listing.parts[name].size, 0);
    const entries = zip.unzipSync(archive, { filter: (e) => wanted.has(e.name), maxOutput: total });
    const parts: Record<string, Uint8Array> = {};
    for (const name of names) parts[name] = entries[name.slice(1)] ?? new Uint8Array(0);
    return { contentTypes: listing.contentTypes, parts, rels: listing.rels };
  }

  /** The archive: content types, relationship parts, then the parts in their order. */
  function write(pkg: OpcPackage, options: { mtime?: Date | number } = {}): Uint8Array {
    const mtime = options.mtime === undefined ? undefined : secondsOf(options.mtime, 'opcPackage.write');
    const parts: Entries = {};
    for (const name of Object.keys(pkg.parts ?? {})) parts[name] = bytesOf(pkg.parts[name]);
    return core.call('opcPackage.write', pack(parts, { contentTypes: pkg.contentTypes, rels: pkg.rels, mtime }));
  }

  function empty(): OpcPackage {
    return {
      contentTypes: {
        defaults: { rels: 'application/vnd.openxmlformats-package.relationships+xml', xml: 'application/xml' },
        overrides: {},
      },
      parts: {},
      rels: { '/': [] },
    };
  }

  /** Stores a part and, with a media type, an override for it. */
  function setPart(pkg: OpcPackage, name: string, data: Uint8Array, contentType?: string): OpcPackage {
    pkg.parts[name] = data;
    if (contentType) pkg.contentTypes.overrides[name] = contentType;
    return pkg;
  }

  function setRels(pkg: OpcPackage, owner: string, list: Relationship[]): OpcPackage {
    pkg.rels[owner] = list;
    return pkg;
  }

  return Object.freeze({ read, write, empty, setPart, setRels });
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

/** What a read or a write could not keep, in order of first occurrence. */
export interface Loss {
  key: string;
  n: number;
  names: string[];
}

/**
 * "md": the Markdown parser and renderers, and the adapter between Markdown text and documents.
 * Documents stay in the core behind handles, as with the document calls: `read` reads the text into
 * a copy of the opened blank document behind `blank` and answers the new handle; `write` renders the
 * document behind `handle`.
 */
export function mdFacade(core: Core) {
  return Object.freeze({
    parse: (text: string, options: Json = {}) => core.callJson<Json>('md.parse', { text, options }),
    renderHtml: (text: string, options: Json = {}) => core.callJson<{ html: string }>('md.renderHtml', { text, options }).html,
    renderMarkdown: (text: string, options: Json = {}) =>
      core.callJson<{ markdown: string }>('md.renderMarkdown', { text, options }).markdown,
    read: (text: string, blank: number) => core.callJson<{ handle: number; losses: Loss[] }>('md.read', { text, blank }),
    write: (handle: number) => core.callJson<{ text: string; losses: Loss[] }>('md.write', { handle }),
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
    { name: 'opcPackage', version: v, dependencies: ['zip', 'xml'], factory: (zip: ReturnType<typeof zipFacade>) => opcPackageFacade(core, zip) },
    { name: 'docx', version: v, dependencies: ['opcPackage', 'xml'], factory: () => adapterFacade(core, 'docx') },
    { name: 'odt', version: v, dependencies: ['zip', 'xml'], factory: () => adapterFacade(core, 'odt') },
    { name: 'md', version: v, factory: () => mdFacade(core) },
  ];
}
