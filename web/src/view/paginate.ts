// Pagination of the body view in three steps: a write step that takes the last layout's pushes and
// spacers out, a read step that measures every block (and finds where split blocks are cut), the
// core's page flow, then one write step that applies pushes, spacers and sheets.
import type { Core } from '../core/loader';
import type { DocumentFacts } from './facts';
import { buildFlowInput, sheetGeometry, type FlowResult, type Geometry } from './flow';
import { measureBlock, type Measured } from './measure';
import { drawSheets } from './sheets';
import { findSplit, insertParagraphSpacer, insertRowSpacer, removeSpacers, rowAt } from './spacers';

export interface PaperParts {
  paper: HTMLElement;
  sheets: HTMLElement;
  surface: HTMLElement;
}

export interface Layout {
  pages: Array<{ index: number; section: number; first: string | null; last: string | null; overflow?: string[] }>;
  result: FlowResult;
}

// The inline top margin a block had from its render, kept while a push overrides it.
const ownMargin = new WeakMap<HTMLElement, string>();

function restoreMargins(blocks: HTMLElement[]): void {
  for (const el of blocks) {
    if (!ownMargin.has(el)) continue;
    const own = ownMargin.get(el) as string;
    if (own) el.style.setProperty('margin-top', own);
    else el.style.removeProperty('margin-top');
    ownMargin.delete(el);
  }
}

function setMargin(el: HTMLElement, px: number): void {
  if (!ownMargin.has(el)) ownMargin.set(el, el.style.getPropertyValue('margin-top'));
  el.style.setProperty('margin-top', `${px}px`);
}

/** Lays the paper out for the first section: its width and its top, right and left margins. */
export function shapeSurface(surface: HTMLElement, g: Geometry): void {
  surface.style.setProperty('width', `${g.width}px`);
  surface.style.setProperty('padding', `${g.top}px ${g.right}px 0 ${g.left}px`);
}

// Horizontal place of blocks whose section has other margins than the first one.
function placeHorizontally(el: HTMLElement, g: Geometry, first: Geometry): void {
  const start = g.left - first.left;
  const end = first.width - first.right - (g.width - g.right);
  if (start === 0 && end === 0) {
    el.style.removeProperty('--orw-sec-start');
    el.style.removeProperty('--orw-sec-end');
  } else {
    el.style.setProperty('--orw-sec-start', `${start}px`);
    el.style.setProperty('--orw-sec-end', `${end}px`);
  }
}

export function geometriesOf(core: Core, facts: DocumentFacts): Geometry[] {
  return facts.sections.map((s) => core.callJson<Geometry>('pageflow.geometry', { props: s.props }));
}

export function paginate(core: Core, parts: PaperParts, facts: DocumentFacts, geometries: Geometry[], overflowTitle: string): Layout {
  const { paper, sheets, surface } = parts;
  const blocks = Array.from(surface.children).filter((c): c is HTMLElement => c instanceof HTMLElement && c.hasAttribute('data-block'));
  const byId = new Map(facts.blocks.map((b) => [b.id, b]));
  const blockFacts = blocks.map((el) => byId.get(el.getAttribute('data-block') ?? '') ?? {
    id: '', type: '', section: 0, keepNext: false, keepLines: false, pageBreakBefore: false, hangs: false,
  });
  const first = geometries[0];

  // Write: back to the natural column.
  removeSpacers(surface);
  restoreMargins(blocks);
  shapeSurface(surface, first);
  blocks.forEach((el, i) => placeHorizontally(el, geometries[blockFacts[i].section] ?? first, first));

  // Read: measure.
  const paperTop = paper.getBoundingClientRect().top;
  const measured: Measured[] = blocks.map((el) => measureBlock(el, paperTop));
  const input = buildFlowInput(measured, blockFacts, geometries, first.top);
  const result = core.callJson<FlowResult>('pageflow.flow', input);

  type Cut = () => void;
  const cuts: Cut[] = [];
  for (const [key, list] of Object.entries(result.splits)) {
    const i = Number(key);
    const el = blocks[i];
    const m = measured[i];
    if (!el || !m) continue;
    for (const s of list) {
      const forced = m.forced.some((f) => Math.abs(f - s.at) < 1);
      if (el instanceof HTMLTableElement) {
        const row = rowAt(el, s.at);
        if (row) cuts.push(() => insertRowSpacer(row, s.gap));
      } else {
        const place = findSplit(el, paperTop + m.top + s.at);
        if (place) cuts.push(() => insertParagraphSpacer(place, s.gap, forced));
      }
    }
  }

  // Write: pushes, spacers, sheets.
  result.pushes.forEach((push, i) => {
    if (push === null || push === undefined || !blocks[i]) return;
    const prevBottom = i > 0 ? measured[i - 1].marginBottom : 0;
    setMargin(blocks[i], push >= prevBottom ? push : push - prevBottom);
  });
  for (const cut of cuts) cut();
  let widest = first.width;
  for (const s of result.sheets) widest = Math.max(widest, sheetGeometry(geometries, s.section, s.follow).width);
  paper.style.setProperty('width', `${widest}px`);
  surface.style.setProperty('min-height', `${result.height}px`);
  drawSheets(sheets, result, geometries, overflowTitle);

  const idOf = (i: number | null) => (i === null || i < 0 ? null : blocks[i]?.getAttribute('data-block') ?? null);
  return {
    result,
    pages: result.pages.map((p) => ({
      index: p.index,
      section: p.section,
      first: idOf(p.first),
      last: idOf(p.last),
      ...(p.overflow ? { overflow: p.overflow.map((i) => idOf(i) ?? '') } : {}),
    })),
  };
}
