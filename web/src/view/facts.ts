// What the pagination needs to know of the document besides the rendered elements: the sections
// with their page setup, and per top-level body block the layout properties that the elements do
// not show (keep with next, keep lines together, page break before, empty paragraphs before a
// section start).

export interface SectionRecord {
  id: string;
  start: string | null;
  props: Record<string, unknown>;
}

export interface BlockFacts {
  id: string;
  type: string;
  section: number;
  keepNext: boolean;
  keepLines: boolean;
  pageBreakBefore: boolean;
  /** An empty paragraph, not in a list, right before a section start. */
  hangs: boolean;
}

export interface DocumentFacts {
  sections: SectionRecord[];
  blocks: BlockFacts[];
}

interface BlockJson {
  id?: unknown;
  type?: unknown;
  props?: Record<string, unknown>;
  inlines?: unknown[];
  list?: unknown;
}

interface DocumentJson {
  stories?: { body?: BlockJson[] };
  sections?: SectionRecord[];
}

const flag = (props: Record<string, unknown> | undefined, key: string) => props?.[key] === true;

export function documentFacts(doc: DocumentJson): DocumentFacts {
  const sections: SectionRecord[] = (doc.sections?.length ? doc.sections : [{ id: 's1', start: null, props: {} }]).map((s) => ({
    id: String(s.id),
    start: s.start ?? null,
    props: s.props && typeof s.props === 'object' ? s.props : {},
  }));
  const starts = new Map<string, number>();
  sections.forEach((s, i) => {
    if (i > 0 && s.start) starts.set(s.start, i);
  });
  const body = doc.stories?.body ?? [];
  let section = 0;
  const blocks = body.map((b, i): BlockFacts => {
    const id = String(b.id);
    section = starts.get(id) ?? section;
    const next = body[i + 1];
    const empty = b.type === 'paragraph' && (!b.inlines || b.inlines.length === 0) && !b.list;
    return {
      id,
      type: String(b.type),
      section,
      keepNext: b.type === 'paragraph' && flag(b.props, 'keepNext'),
      keepLines: b.type === 'paragraph' && flag(b.props, 'keepLines'),
      pageBreakBefore: flag(b.props, 'pageBreakBefore'),
      hangs: empty && !!next && starts.has(String(next.id)),
    };
  });
  return { sections, blocks };
}
