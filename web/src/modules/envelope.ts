// How bytes and options cross to the core in one buffer. An envelope is the options as one line of
// UTF-8 JSON, a line feed, then the raw bytes (JSON.stringify never writes a raw line feed, so the
// first one ends the header). A packed set of entries is an envelope whose header lists the
// entries' names and sizes ({"entries":[{"name","size"},...], ...}) and whose bytes are the
// entries' contents one after another, in that order.
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');
const LF = 0x0a;

export function envelope(header: unknown, bytes: Uint8Array = new Uint8Array(0)): Uint8Array {
  const head = encoder.encode(JSON.stringify(header ?? {}));
  const out = new Uint8Array(head.length + 1 + bytes.length);
  out.set(head, 0);
  out[head.length] = LF;
  out.set(bytes, head.length + 1);
  return out;
}

export function openEnvelope<H = Record<string, unknown>>(data: Uint8Array): { header: H; bytes: Uint8Array } {
  const cut = data.indexOf(LF);
  if (cut < 0) throw new Error('envelope: no header line');
  return { header: JSON.parse(decoder.decode(data.subarray(0, cut))) as H, bytes: data.subarray(cut + 1) };
}

export type Entries = Record<string, Uint8Array>;

export function pack(entries: Entries, extra: Record<string, unknown> = {}): Uint8Array {
  const names = Object.keys(entries);
  const total = names.reduce((n, name) => n + entries[name].length, 0);
  const body = new Uint8Array(total);
  let at = 0;
  for (const name of names) {
    body.set(entries[name], at);
    at += entries[name].length;
  }
  return envelope({ ...extra, entries: names.map((name) => ({ name, size: entries[name].length })) }, body);
}

export function unpack(data: Uint8Array): { header: Record<string, unknown>; entries: Entries } {
  const { header, bytes } = openEnvelope<{ entries?: Array<{ name: string; size: number }> }>(data);
  const entries: Entries = Object.create(null) as Entries;
  let at = 0;
  for (const { name, size } of header.entries ?? []) {
    if (!Number.isInteger(size) || size < 0 || at + size > bytes.length) throw new Error('envelope: entry sizes exceed the data');
    entries[name] = bytes.slice(at, at + size);
    at += size;
  }
  return { header, entries };
}
