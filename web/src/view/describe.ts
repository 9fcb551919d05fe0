// Element descriptions from the core's block render, turned into page elements with createElement,
// textContent, setAttribute and style.setProperty only: the page never parses markup. Documents
// come from outside, so every attribute and style value still passes the page's markup rules (no
// event handlers, no script addresses) before it reaches an element.
import { isSafeAttrName, isSafeCss, isSafeUrl, URL_ATTRS } from '../runtime/secPolicy';

/** One element as the core describes it: attributes and style in their order. */
export interface Description {
  tag: string;
  classes?: string[];
  attrs?: Record<string, string>;
  style?: Record<string, string>;
  text?: string;
  children?: Description[];
}

// Tags a block may be built from; anything else becomes a span so that a description can never
// bring in a script, a frame, a form or a link that navigates.
const TAGS = new Set([
  'p', 'span', 'div', 'br', 'img', 'table', 'colgroup', 'col', 'tbody', 'thead', 'tr', 'td', 'th',
  'sup', 'sub', 'b', 'i', 'u', 's', 'em', 'strong',
]);

/** Whether an attribute may be set from a description. */
export function allowedAttr(name: string, value: string): boolean {
  if (!isSafeAttrName(name)) return false;
  const lower = name.toLowerCase();
  if (lower === 'style' || lower === 'id' || lower === 'name' || lower === 'srcdoc') return false;
  if (URL_ATTRS.includes(lower)) return lower === 'src' && isSafeUrl(value, ['blob'], true);
  return true;
}

export function build(doc: Document, d: Description): HTMLElement {
  const tag = TAGS.has(d.tag) ? d.tag : 'span';
  const el = doc.createElement(tag);
  for (const c of d.classes ?? []) el.classList.add(c);
  for (const [name, value] of Object.entries(d.attrs ?? {})) {
    if (allowedAttr(name, value)) el.setAttribute(name, value);
  }
  for (const [prop, value] of Object.entries(d.style ?? {})) {
    if (isSafeCss(prop, value) && !/url\(/i.test(value)) el.style.setProperty(prop, value);
  }
  if (d.text) el.append(doc.createTextNode(d.text));
  for (const child of d.children ?? []) el.append(build(doc, child));
  return el;
}

/** The block id a description stands for. */
export function blockId(d: Description): string | null {
  return d.attrs?.['data-block'] ?? null;
}
