// The read phase of pagination: every number the page flow needs is taken from the laid-out
// elements here, with nothing written in between (a write would make the browser lay out again).
// Positions are CSS pixels from the top of the paper.

/** One line of a paragraph: top and bottom from the paper's top. */
export interface Line {
  top: number;
  bottom: number;
}

export interface Measured {
  top: number;
  bottom: number;
  height: number;
  marginTop: number;
  marginBottom: number;
  /** Paragraph lines, merged from the client rectangles (paragraphs only). */
  lines: Line[];
  /** Row tops from the block's top, for tables: where a table may be split. */
  rows: number[];
  /** The block ends with a page break (a break unit or a kept element that breaks the page). */
  endsWithBreak: boolean;
  /** Offsets from the block's top where a page break inside it forces a new page. */
  forced: number[];
}

/** Client rectangles merged into lines by vertical overlap (2 px tolerance). */
export function mergeLines(rects: ArrayLike<{ top: number; bottom: number; height: number }>, base: number): Line[] {
  const sorted = Array.from(rects)
    .filter((r) => r.height > 0)
    .map((r) => ({ top: r.top - base, bottom: r.bottom - base }))
    .sort((a, b) => a.top - b.top || a.bottom - b.bottom);
  const lines: Line[] = [];
  for (const r of sorted) {
    const last = lines[lines.length - 1];
    if (last && r.top < last.bottom - 2) {
      last.bottom = Math.max(last.bottom, r.bottom);
    } else {
      lines.push({ ...r });
    }
  }
  return lines;
}

/** Elements that force a page break after themselves. */
export const BREAK_SELECTOR = '.orw-break-page, [data-page-break]';

function lastUnit(el: HTMLElement): Element | null {
  const units = el.querySelectorAll('[data-unit], .orw-t');
  for (let i = units.length - 1; i >= 0; i--) {
    const u = units[i];
    if (u.classList.contains('orw-t') && (u.textContent ?? '') === '') continue;
    return u;
  }
  return null;
}

export function measureBlock(el: HTMLElement, paperTop: number): Measured {
  const box = el.getBoundingClientRect();
  const cs = getComputedStyle(el);
  const top = box.top - paperTop;
  const m: Measured = {
    top,
    bottom: box.bottom - paperTop,
    height: box.height,
    marginTop: parseFloat(cs.marginTop) || 0,
    marginBottom: parseFloat(cs.marginBottom) || 0,
    lines: [],
    rows: [],
    endsWithBreak: false,
    forced: [],
  };
  if (el.tagName === 'P') {
    const range = el.ownerDocument.createRange();
    range.selectNodeContents(el);
    m.lines = mergeLines(range.getClientRects(), paperTop);
    const last = lastUnit(el);
    m.endsWithBreak = !!last && last.matches(BREAK_SELECTOR);
    // A page break inside the paragraph: what follows it starts a new page.
    const breaks = el.querySelectorAll(BREAK_SELECTOR);
    for (const b of Array.from(breaks)) {
      if (b === last) continue;
      const r = b.getBoundingClientRect();
      const next = m.lines.find((l) => l.top >= r.bottom - paperTop - 2);
      if (next) m.forced.push(next.top - top);
    }
  } else if (el.tagName === 'TABLE') {
    const rows = el.querySelectorAll(':scope > tbody > tr, :scope > thead > tr, :scope > tr');
    Array.from(rows).forEach((row, i) => {
      if (i === 0) return;
      m.rows.push(row.getBoundingClientRect().top - box.top);
    });
  } else {
    m.endsWithBreak = el.matches('[data-page-break]');
  }
  return m;
}

/**
 * Where a paragraph may be split: before line k (counted from 0) for k from 2 to lines − 2, so that
 * two lines stay on each side; none with fewer than 4 lines, and none when its lines are kept
 * together and it fits on a page.
 */
export function paragraphSplits(lines: Line[], top: number, keepLines: boolean, height: number, textHeight: number): number[] {
  if (lines.length < 4) return [];
  if (keepLines && height <= textHeight) return [];
  const out: number[] = [];
  for (let k = 2; k <= lines.length - 2; k++) out.push(lines[k].top - top);
  return out;
}
