// Spacers make one block look split across two sheets without touching the model: an invisible
// element as tall as the space between the end of one piece and the text top of the next page,
// inserted where the next piece starts. They are taken out again before every measurement.

export const GAP_CLASS = 'orw-page-gap';

function spacer(doc: Document, tag: string, gap: number, line: boolean): HTMLElement {
  const s = doc.createElement(tag);
  s.classList.add(GAP_CLASS);
  if (line) s.classList.add('orw-page-gap-line');
  s.setAttribute('data-gap', String(gap));
  s.setAttribute('contenteditable', 'false');
  s.setAttribute('aria-hidden', 'true');
  s.style.setProperty('height', `${gap}px`);
  return s;
}

/** Removes every spacer of the surface and joins the text nodes they had cut. */
export function removeSpacers(surface: HTMLElement): void {
  const parents = new Set<Node>();
  for (const s of Array.from(surface.querySelectorAll(`.${GAP_CLASS}, .orw-page-gap-row`))) {
    if (s.parentNode) parents.add(s.parentNode);
    s.remove();
  }
  for (const p of parents) p.normalize();
}

interface Place {
  node: Node;
  offset: number;
  /** A unit element, or a character inside a text node. */
  unit: Element | null;
}

// Every place in reading order where a piece may start: each character of each text node and
// each unit element (units are not entered).
function places(el: HTMLElement): Place[] {
  const out: Place[] = [];
  const walk = (node: Node) => {
    for (let c = node.firstChild; c; c = c.nextSibling) {
      if (c.nodeType === Node.TEXT_NODE) {
        const n = (c as Text).length;
        for (let i = 0; i < n; i++) out.push({ node: c, offset: i, unit: null });
      } else if (c.nodeType === Node.ELEMENT_NODE) {
        const e = c as Element;
        if (e.hasAttribute('data-unit') || e.tagName === 'BR' || e.tagName === 'IMG') out.push({ node: e, offset: 0, unit: e });
        else walk(e);
      }
    }
  };
  walk(el);
  return out;
}

function bottomOf(doc: Document, p: Place): number {
  if (p.unit) return p.unit.getBoundingClientRect().bottom;
  const r = doc.createRange();
  r.setStart(p.node, p.offset);
  r.setEnd(p.node, p.offset + 1);
  const rects = r.getClientRects();
  // A character at a wrap has a rectangle on each line; the last is where it is drawn.
  return rects.length > 0 ? rects[rects.length - 1].bottom : r.getBoundingClientRect().bottom;
}

/**
 * Finds where a paragraph's piece starting at `lineTop` (viewport coordinates) begins: the first
 * character or unit whose bottom lies below the line's top + 2 px. Read phase only.
 */
export function findSplit(el: HTMLElement, lineTop: number): Place | null {
  const all = places(el);
  const doc = el.ownerDocument;
  let lo = 0;
  let hi = all.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (bottomOf(doc, all[mid]) > lineTop + 2) hi = mid;
    else lo = mid + 1;
  }
  return lo < all.length ? all[lo] : null;
}

/** Inserts a spacer of `gap` px before the place. Write phase. */
export function insertParagraphSpacer(place: Place, gap: number, forced: boolean): void {
  const doc = place.node.ownerDocument as Document;
  let before: Node = place.node;
  let line = forced;
  if (!place.unit) {
    const text = place.node as Text;
    const ch = text.data[place.offset];
    if (ch === '\n' || text.data[place.offset - 1] === '\n') line = true;
    before = place.offset > 0 ? text.splitText(place.offset) : text;
  } else if (place.unit.tagName === 'BR') {
    line = true;
  }
  before.parentNode?.insertBefore(spacer(doc, 'span', gap, line), before);
}

/** The row of a table that starts `at` px below the table's top. Read phase. */
export function rowAt(table: HTMLTableElement, at: number): HTMLTableRowElement | null {
  const top = table.getBoundingClientRect().top;
  const rows = Array.from(table.rows);
  return rows.find((r) => Math.abs(r.getBoundingClientRect().top - top - at) < 1.5) ?? null;
}

/** Inserts an empty full-width row of `gap` px before the row. Write phase. */
export function insertRowSpacer(row: HTMLTableRowElement, gap: number): void {
  const table = row.closest('table');
  if (!table || !row.parentNode) return;
  const doc = row.ownerDocument;
  const tr = doc.createElement('tr');
  tr.classList.add('orw-page-gap-row');
  tr.setAttribute('contenteditable', 'false');
  tr.setAttribute('aria-hidden', 'true');
  tr.setAttribute('data-gap', String(gap));
  const td = spacer(doc, 'td', gap, false) as HTMLTableCellElement;
  td.classList.remove(GAP_CLASS);
  td.classList.add('orw-page-gap-cell');
  td.colSpan = Math.max(1, ...Array.from(table.rows).map((r) => Array.from(r.cells).reduce((n, c) => n + c.colSpan, 0)));
  tr.append(td);
  row.parentNode.insertBefore(tr, row);
}
