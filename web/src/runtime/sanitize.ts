// The allowlist filter for markup from outside (pasted HTML, HTML made from a Markdown file). It
// takes markup text and gives markup text; callers parse the result with the browser's document
// parser, never by assigning it to an element. Plain text between tags is not escaped, so the
// result must never be concatenated into other markup.
//
// Tags are read the way the HTML tokenizer reads them (quotes matter only at the start of a value),
// so that a tag the browser will see is a tag this filter rewrote: an attacker cannot hide an
// attribute from the filter behind a stray quote.
import { isSafeUrl as policyIsSafeUrl, SAFE_SCHEMES, type SecPolicy } from './secPolicy';

export interface SanitizerOptions {
  allowedTags?: Iterable<string>;
  allowedAttributes?: Map<string, Iterable<string>> | Record<string, Iterable<string>>;
  urlSchemes?: Iterable<string>;
  allowDataImage?: boolean;
  dropDangerousContent?: boolean;
}

const ALLOWED_TAGS = [
  'a', 'abbr', 'b', 'blockquote', 'br', 'caption', 'cite', 'code', 'col', 'colgroup', 'dd', 'del', 'details', 'dfn',
  'div', 'dl', 'dt', 'em', 'figcaption', 'figure', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'hr', 'i', 'img', 'ins', 'kbd',
  'li', 'mark', 'ol', 'p', 'pre', 'q', 's', 'samp', 'section', 'small', 'span', 'strong', 'sub', 'summary', 'sup',
  'table', 'tbody', 'td', 'th', 'thead', 'tfoot', 'tr', 'u', 'ul', 'var', 'wbr',
];

const ALLOWED_ATTRIBUTES: Record<string, string[]> = {
  '*': ['class', 'id', 'title', 'dir', 'lang', 'tabindex'],
  a: ['href', 'name', 'target', 'rel'],
  img: ['src', 'alt', 'width', 'height', 'loading'],
  td: ['colspan', 'rowspan', 'align', 'valign'],
  th: ['colspan', 'rowspan', 'align', 'valign', 'scope'],
  col: ['span'],
  colgroup: ['span'],
  ol: ['start', 'type', 'reversed'],
  li: ['value'],
  q: ['cite'],
  blockquote: ['cite'],
  del: ['cite', 'datetime'],
  ins: ['cite', 'datetime'],
  details: ['open'],
};

export const VOID_TAGS: ReadonlySet<string> = new Set([
  'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'param', 'source', 'track', 'wbr',
]);

export const DANGEROUS_CONTENT_TAGS: readonly string[] = [
  'script', 'style', 'iframe', 'object', 'embed', 'noscript', 'noembed', 'noframes', 'xmp', 'plaintext', 'textarea',
  'svg', 'math', 'template', 'link', 'meta', 'head', 'frame', 'frameset',
];

const REFUSED_ATTRS = new Set([
  'style', 'srcdoc', 'formaction', 'action', 'ping', 'xlink:href', 'xmlns', 'xlink:actuate', 'xlink:show', 'data-bind',
]);
const REFUSED_ATTR_RE = /^(?:on[a-z]|v-|ng-|:|@)/i;
const ATTR_NAME_RE = /^[A-Za-z_:][A-Za-z0-9:._-]*$/;
const TAG_NAME_RE = /^[A-Za-z][A-Za-z0-9-]*$/;

export const defaultAllowlist = Object.freeze({
  tags: new Set(ALLOWED_TAGS),
  attributes: new Map(Object.entries(ALLOWED_ATTRIBUTES).map(([tag, names]) => [tag, new Set(names)])),
  urlSchemes: [...SAFE_SCHEMES],
});

// Character references the browser decodes inside attribute values before it sees a URL. Only the
// ones that can spell a scheme, its colon or a character URL parsers drop matter here.
const NAMED_REFS: Record<string, string> = {
  colon: ':', tab: '\t', newline: '\n', sol: '/', amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", period: '.',
  num: '#', quest: '?', excl: '!', lpar: '(', rpar: ')', semi: ';', comma: ',', nbsp: '\u00a0',
};

/** Decodes numeric and the relevant named character references, as the attribute-value parser does. */
export function decodeCharRefs(value: string): string {
  return value.replace(/&(?:#[xX]([0-9a-fA-F]+);?|#([0-9]+);?|([A-Za-z]+);)/g, (whole, hex, dec, name) => {
    if (name !== undefined) return NAMED_REFS[name.toLowerCase()] ?? whole;
    const code = hex !== undefined ? parseInt(hex, 16) : parseInt(dec, 10);
    if (!Number.isFinite(code) || code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return '\ufffd';
    return String.fromCodePoint(code);
  });
}

// ASCII-only lower-casing keeps every index of the text valid (toLowerCase may change lengths).
function asciiLower(text: string): string {
  return text.replace(/[A-Z]+/g, (m) => m.toLowerCase());
}

/** Removes each dangerous element with its content; an unclosed one takes the rest of the text. */
function dropDangerous(text: string, tag: string): string {
  const lower = asciiLower(text);
  const open = new RegExp(`<\\s*${tag}(?![a-z0-9-])`, 'g');
  const close = new RegExp(`<\\s*/\\s*${tag}\\s*>`, 'g');
  let out = '';
  let from = 0;
  for (;;) {
    open.lastIndex = from;
    const m = open.exec(lower);
    if (!m) return out + text.slice(from);
    out += text.slice(from, m.index);
    const openEnd = lower.indexOf('>', m.index);
    if (openEnd < 0) return out;
    close.lastIndex = openEnd + 1;
    const c = close.exec(lower);
    if (!c) return out;
    from = c.index + c[0].length;
  }
}

interface Tag {
  end: number; // index just after ">"
  closing: boolean;
  name: string;
  attrs: Map<string, string>;
  selfClosing: boolean;
}

const isSpace = (c: string) => c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f';

/**
 * Reads a tag at `at` (a "<"), or answers null when no tag starts there. `incomplete` when the text
 * ends inside the tag: the browser drops such a tag and everything after it.
 */
function readTag(text: string, at: number, lastGt: number): Tag | null | 'incomplete' {
  const n = text.length;
  let i = at + 1;
  // The browser starts a tag only at "<" directly followed by a letter or "/": only such a tag
  // left open takes the rest of the text with it. Other "<" text stays text when it never closes.
  const browserTag = /^<\/?[A-Za-z]/.test(text.slice(at, at + 3));
  // No ">" after this point: no tag can end (and a scan would cost the rest of the text each time).
  if (at > lastGt) return browserTag ? 'incomplete' : null;
  while (i < n && isSpace(text[i])) i++;
  let closing = false;
  if (text[i] === '/') {
    closing = true;
    i++;
    while (i < n && isSpace(text[i])) i++;
  }
  if (i >= n || !/[A-Za-z]/.test(text[i])) return null;
  const nameStart = i;
  while (i < n && !isSpace(text[i]) && text[i] !== '/' && text[i] !== '>') i++;
  const name = text.slice(nameStart, i);
  const attrs = new Map<string, string>();
  let selfClosing = false;
  for (;;) {
    while (i < n && (isSpace(text[i]) || text[i] === '/')) {
      selfClosing = text[i] === '/';
      i++;
    }
    if (i >= n) return browserTag ? 'incomplete' : null;
    if (text[i] === '>') return { end: i + 1, closing, name, attrs, selfClosing };
    selfClosing = false;
    const attrStart = i;
    i++; // the first character of a name may be anything, "=" included
    while (i < n && !isSpace(text[i]) && text[i] !== '/' && text[i] !== '>' && text[i] !== '=') i++;
    const attrName = text.slice(attrStart, i);
    let j = i;
    while (j < n && isSpace(text[j])) j++;
    let value = '';
    if (text[j] === '=') {
      j++;
      while (j < n && isSpace(text[j])) j++;
      if (j >= n) return browserTag ? 'incomplete' : null;
      const q = text[j];
      if (q === '"' || q === "'") {
        const close = text.indexOf(q, j + 1);
        if (close < 0) return browserTag ? 'incomplete' : null;
        value = text.slice(j + 1, close);
        i = close + 1;
      } else {
        const start = j;
        while (j < n && !isSpace(text[j]) && text[j] !== '>') j++;
        value = text.slice(start, j);
        i = j;
      }
    }
    // A repeated name keeps its first position and its last value.
    attrs.set(asciiLower(attrName), value);
  }
}

function cleanValue(value: string, isUrl: boolean): string {
  let v = String(value).replace(/[<>"]/g, '');
  if (isUrl) v = v.replace(/[\r\n\t]/g, '');
  return v.replace(/\s+/g, ' ').trim();
}

function toSet(list: Iterable<string> | undefined): Set<string> | undefined {
  return list === undefined ? undefined : new Set([...list].map((s) => String(s).toLowerCase()));
}

function attributeTable(options: SanitizerOptions): Map<string, Set<string>> {
  const given = options.allowedAttributes;
  if (!given) return defaultAllowlist.attributes;
  const entries = given instanceof Map ? [...given.entries()] : Object.entries(given);
  return new Map(entries.map(([tag, names]) => [String(tag).toLowerCase(), toSet(names) ?? new Set<string>()]));
}

const OUTSIDE_TARGETS_OK = new Set(['_self', '_parent', '_top']);

function writeOpeningTag(name: string, tag: Tag, options: SanitizerOptions, attrTable: Map<string, Set<string>>,
  schemes: Iterable<string>, urlTest: (url: string, schemes: Iterable<string>, dataImage: boolean) => boolean): string {
  const forAll = attrTable.get('*');
  const forTag = attrTable.get(name);
  const kept: Array<[string, string]> = [];
  for (const [attr, value] of tag.attrs) {
    if (!ATTR_NAME_RE.test(attr) || REFUSED_ATTRS.has(attr) || REFUSED_ATTR_RE.test(attr)) continue;
    if (!forAll?.has(attr) && !forTag?.has(attr)) continue;
    const isUrl = attr === 'href' || attr === 'src';
    if (isUrl) {
      const dataImage = attr === 'src' && name === 'img' && options.allowDataImage === true;
      // The browser decodes character references before it sees the URL; so does the test.
      if (!urlTest(decodeCharRefs(value), schemes, dataImage)) continue;
    }
    kept.push([attr, cleanValue(value, isUrl)]);
  }
  if (name === 'a') addOpenerGuard(kept);
  const attrs = kept.map(([attr, value]) => ` ${attr}="${value}"`).join('');
  return `<${name}${attrs}${tag.selfClosing || VOID_TAGS.has(name) ? ' />' : '>'}`;
}

/** Links that open elsewhere get rel="noopener noreferrer" so the target cannot reach this page. */
function addOpenerGuard(kept: Array<[string, string]>): void {
  const get = (n: string) => kept.find(([a]) => a === n)?.[1];
  const href = (get('href') ?? '').trim().toLowerCase();
  if (!href.startsWith('http://') && !href.startsWith('https://')) return;
  const target = (get('target') ?? '').trim().toLowerCase();
  if (target === '' || OUTSIDE_TARGETS_OK.has(target)) return;
  const oldRel = get('rel');
  const words = (oldRel ?? '').toLowerCase().split(/\s+/).filter(Boolean);
  const missing = ['noopener', 'noreferrer'].filter((w) => !words.includes(w));
  if (missing.length === 0) return;
  const at = kept.findIndex(([a]) => a === 'rel');
  if (at >= 0) kept.splice(at, 1);
  const value = [oldRel === undefined ? '' : cleanValue(oldRel.toLowerCase(), false), ...missing].filter(Boolean).join(' ');
  kept.push(['rel', value]);
}

export function makeSanitizer(policy: Pick<SecPolicy, 'isSafeUrl'> = { isSafeUrl: policyIsSafeUrl }) {
  const urlTest = (url: string, schemes: Iterable<string>, dataImage: boolean) => policy.isSafeUrl(url, schemes, dataImage);

  function isSafeUrl(url: unknown, schemes?: Iterable<string>, allowDataImage?: boolean): boolean {
    return policy.isSafeUrl(url, schemes ?? SAFE_SCHEMES, allowDataImage === true);
  }

  function sanitizeHtml(markup: unknown, options: SanitizerOptions = {}): string {
    try {
      return sanitizeText(markup, options ?? {});
    } catch {
      return '';
    }
  }

  function sanitizeText(markup: unknown, options: SanitizerOptions): string {
    if (typeof markup !== 'string' || markup === '') return '';
    let text = markup.replace(/\u0000/g, '').replace(/<!--[\s\S]*?-->/g, '');
    if (options.dropDangerousContent !== false) for (const tag of DANGEROUS_CONTENT_TAGS) text = dropDangerous(text, tag);

    const allowedTags = toSet(options.allowedTags) ?? defaultAllowlist.tags;
    const attrTable = attributeTable(options);
    const schemes = options.urlSchemes ? [...options.urlSchemes] : defaultAllowlist.urlSchemes;
    let out = '';
    let from = 0;
    // Dropping a tag joins the text around it: "<" + "<x>" + "img ..." must not become "<img ...".
    // A "<" (or "</") left at the end of the output before text that would open a tag is escaped.
    const appendText = (piece: string) => {
      if (/^\/?[A-Za-z]/.test(piece) && out.endsWith('<')) out = `${out.slice(0, -1)}&lt;`;
      else if (/^[A-Za-z]/.test(piece) && out.endsWith('</')) out = `${out.slice(0, -2)}&lt;/`;
      out += piece;
    };
    const lastGt = text.lastIndexOf('>');
    for (let at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
      const tag = readTag(text, at, lastGt);
      if (tag === null) continue;
      appendText(text.slice(from, at));
      if (tag === 'incomplete') return out;
      from = tag.end;
      const name = asciiLower(tag.name);
      if (!TAG_NAME_RE.test(tag.name) || !allowedTags.has(name)) {
        at = tag.end - 1;
        continue;
      }
      out += tag.closing ? `</${name}>` : writeOpeningTag(name, tag, options, attrTable, schemes, urlTest);
      at = tag.end - 1;
    }
    appendText(text.slice(from));
    return out;
  }

  return Object.freeze({ sanitizeHtml, isSafeUrl, defaultAllowlist });
}

export const { sanitizeHtml, isSafeUrl } = makeSanitizer();
