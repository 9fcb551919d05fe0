// The shared rules for markup that comes from outside: which URLs, attribute names, tags and style
// values are safe. The sanitizer and the clipboard import read them from here so that they agree.

export const URL_ATTRS: readonly string[] = Object.freeze(['href', 'src', 'action', 'formaction', 'srcset', 'xlink:href', 'data', 'codebase']);
export const SCHEME_DANGEROUS_RE = /^(?:javascript|vbscript|file|jar|data:text|data:application)/i;
export const SAFE_SCHEMES: readonly string[] = Object.freeze(['http', 'https', 'mailto', 'tel', 'ftp']);
export const DATA_IMAGE_RE = /^data:image\/(?:png|jpg|jpeg|gif|webp|svg\+xml|bmp|ico|avif|apng)[;,]/i;
export const CLOBBER_ATTRS: readonly string[] = Object.freeze(['id', 'name']);
export const CLOBBER_NAMES: readonly string[] = Object.freeze([
  'cookie', 'cookies', 'domain', 'location', 'write', 'writeln', 'open', 'close', 'body', 'head', 'title', 'URL',
  'referrer', 'documentElement', 'documentURI', 'currentScript', 'designMode', 'forms', 'images', 'links', 'scripts',
  'styleSheets', 'all', 'embeds', 'plugins', 'anchors', 'applets', 'parent', 'top', 'self', 'frames', 'frameElement',
  'opener', 'elements', 'submit', 'reset', 'method', 'action',
]);
export const EVENT_ATTR_RE = /^on/i;
export const SAFE_ATTR_NAME_RE = /^[a-z]/i;
export const BLOCKED_TAGS_RE = /^(?:script|object|embed|iframe)$/i;
export const CSS_DANGEROUS_RE = /expression\(|url\(["']?(?:javascript|vbscript|data:text|data:application)/;
export const CSS_BLOCKED_PROPS: readonly string[] = Object.freeze(['behavior', '-ms-behavior']);

// Every character from U+0000 to U+0020 and U+007F: URL parsers skip or strip them, so an attacker
// can hide a scheme behind them ("java\tscript:").
const URL_IGNORED_RE = /[\u0000-\u0020\u007f]/g;
const CSS_IGNORED_RE = /[\u0000-\u0020\u007f-\u009f]/g;

function toSchemeSet(schemes: Iterable<string> | undefined): Set<string> {
  return new Set([...(schemes ?? SAFE_SCHEMES)].map((s) => String(s).toLowerCase()));
}

/**
 * The URL test. `allowDataImage`: in this module only an explicit false refuses data images; the
 * sanitizer always passes true or false.
 */
export function isSafeUrl(url: unknown, schemes?: Iterable<string>, allowDataImage?: boolean): boolean {
  if (typeof url !== 'string') return false;
  const text = url.replace(URL_IGNORED_RE, '').toLowerCase();
  if (text === '') return true;
  if ('#/?.'.includes(text[0])) return true;
  if (SCHEME_DANGEROUS_RE.test(text)) return false;
  if (text.startsWith('data:')) return allowDataImage === false ? false : DATA_IMAGE_RE.test(text);
  const colon = text.indexOf(':');
  if (colon < 0) return true;
  const slash = text.indexOf('/');
  if (slash >= 0 && slash < colon) return true;
  return toSchemeSet(schemes).has(text.slice(0, colon));
}

export function isClobberValue(name: unknown, value: unknown): boolean {
  return CLOBBER_ATTRS.includes(String(name)) && CLOBBER_NAMES.includes(String(value));
}

export function isEventAttr(name: unknown): boolean {
  return typeof name === 'string' && EVENT_ATTR_RE.test(name);
}

export function isSafeAttrName(name: unknown): boolean {
  return typeof name === 'string' && SAFE_ATTR_NAME_RE.test(name) && !EVENT_ATTR_RE.test(name);
}

export function isBlockedTag(tag: unknown): boolean {
  return typeof tag === 'string' && BLOCKED_TAGS_RE.test(tag);
}

export function isSafeCss(property: unknown, value?: unknown): boolean {
  if (CSS_BLOCKED_PROPS.includes(String(property).toLowerCase())) return false;
  if (value === undefined || value === null) return true;
  return !CSS_DANGEROUS_RE.test(String(value).replace(CSS_IGNORED_RE, '').toLowerCase());
}

export const secPolicy = Object.freeze({
  URL_ATTRS, SCHEME_DANGEROUS_RE, SAFE_SCHEMES, DATA_IMAGE_RE, CLOBBER_ATTRS, CLOBBER_NAMES, EVENT_ATTR_RE,
  SAFE_ATTR_NAME_RE, BLOCKED_TAGS_RE, CSS_DANGEROUS_RE, CSS_BLOCKED_PROPS,
  isSafeUrl, isClobberValue, isEventAttr, isSafeAttrName, isBlockedTag, isSafeCss,
});

export type SecPolicy = typeof secPolicy;
