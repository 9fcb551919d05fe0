// The body of a document shown as pages: one element per top-level block, keyed by block id and
// built from the core's render descriptions, laid on sheets of paper by the pagination.
//
//   host > .orw-zoom > .orw-paper > [ .orw-sheets, .orw-surface, .orw-sheet-notes-layer ]
import type { Core } from '../core/loader';
import { blockId, build, type Description } from './describe';
import { documentFacts, type DocumentFacts } from './facts';
import type { Geometry } from './flow';
import { geometriesOf, paginate, type Layout } from './paginate';

export interface BodyViewOptions {
  host: HTMLElement;
  core: Core;
  handle: number;
  /** The language of the texts shown for kept content ("en", "fr"). */
  locale: string;
  /** The surface's accessible name: the document's name, or "Untitled document". */
  label: string;
  overflowTitle: string;
}

export interface BodyView {
  readonly surface: HTMLElement;
  readonly paper: HTMLElement;
  /** Renders the given blocks again (all when none are given), then lays the pages out. */
  render(ids?: string[]): void;
  /** Measures and paginates again (after fonts load or the width changes). */
  relayout(): void;
  layout(): Layout | null;
  destroy(): void;
}

function descriptionsOf(answer: unknown): Description[] {
  if (Array.isArray(answer)) return answer as Description[];
  const a = answer as { blocks?: Description[]; elements?: Description[] } | null;
  return a?.blocks ?? a?.elements ?? [];
}

export function createBodyView(options: BodyViewOptions): BodyView {
  const { host, core, handle } = options;
  const doc = host.ownerDocument;
  const div = (cls: string) => {
    const d = doc.createElement('div');
    d.classList.add(cls);
    return d;
  };
  const wrapper = div('orw-zoom');
  const paper = div('orw-paper');
  const sheets = div('orw-sheets');
  sheets.setAttribute('aria-hidden', 'true');
  const surface = div('orw-surface');
  // Editing arrives with the input layer; until then the browser must not change the text.
  surface.setAttribute('contenteditable', 'false');
  surface.setAttribute('aria-readonly', 'true');
  surface.setAttribute('role', 'textbox');
  surface.setAttribute('aria-multiline', 'true');
  surface.setAttribute('aria-label', options.label);
  surface.setAttribute('spellcheck', 'true');
  surface.setAttribute('data-story', 'body');
  const notes = div('orw-sheet-notes-layer');
  paper.append(sheets, surface, notes);
  wrapper.append(paper);
  host.append(wrapper);

  const elements = new Map<string, HTMLElement>();
  let facts: DocumentFacts | null = null;
  let geometries: Geometry[] = [];
  let last: Layout | null = null;

  const relayout = () => {
    if (!facts || geometries.length === 0) return;
    last = paginate(core, { paper, sheets, surface }, facts, geometries, options.overflowTitle);
  };

  const render = (ids?: string[]) => {
    facts = documentFacts(core.callJson('doc.json', { handle }));
    geometries = geometriesOf(core, facts);
    const locale = options.locale;
    const answer = core.callJson<unknown>('view.render', ids ? { handle, ids, locale } : { handle, locale });
    for (const d of descriptionsOf(answer)) {
      const id = blockId(d);
      if (id !== null) elements.set(id, build(doc, d));
    }
    // The surface's children in block order, moving only what is out of place.
    const order = facts.blocks.map((b) => elements.get(b.id)).filter((e): e is HTMLElement => !!e);
    const keep = new Set(order);
    for (const [id, el] of elements) if (!keep.has(el)) elements.delete(id);
    for (const child of Array.from(surface.children)) if (!keep.has(child as HTMLElement)) child.remove();
    let cursor = surface.firstElementChild;
    for (const el of order) {
      if (el === cursor) {
        cursor = cursor.nextElementSibling;
        continue;
      }
      surface.insertBefore(el, cursor);
    }
    applyMarkers();
    relayout();
  };

  // List markers and paragraph border groups, drawn by the style sheet from attributes.
  const applyMarkers = () => {
    const m = core.callJson<{ markers?: Record<string, string>; borderGroups?: Record<string, string> }>('view.markers', { handle });
    const find = (id: string) => elements.get(id) ?? surface.querySelector<HTMLElement>(`[data-block="${CSS.escape(id)}"]`);
    for (const [id, text] of Object.entries(m.markers ?? {})) find(id)?.setAttribute('data-marker', text);
    for (const [id, group] of Object.entries(m.borderGroups ?? {})) find(id)?.setAttribute('data-bdr-group', group);
  };

  return Object.freeze({
    surface,
    paper,
    render,
    relayout,
    layout: () => last,
    destroy() {
      wrapper.remove();
      elements.clear();
    },
  });
}
