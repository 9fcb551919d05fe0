// The sheets of paper drawn behind the text, one per page, each at its top with its page's size.
// A sheet is kept while its key (place, size, section, overflow) is unchanged.
import { sheetGeometry, type FlowResult, type Geometry } from './flow';

function keyOf(top: number, g: Geometry, section: number, overflow: boolean): string {
  return `${top}|${g.width}x${g.height}|${section}|${overflow ? 1 : 0}`;
}

export function drawSheets(layer: HTMLElement, result: FlowResult, geometries: Geometry[], overflowTitle: string): void {
  const doc = layer.ownerDocument;
  const old = new Map<string, HTMLElement>();
  for (const s of Array.from(layer.children) as HTMLElement[]) if (s.dataset.key) old.set(s.dataset.key, s);
  const sheets: HTMLElement[] = result.sheets.map((s, i) => {
    const g = sheetGeometry(geometries, s.section, s.follow);
    const overflow = (result.pages[i]?.overflow?.length ?? 0) > 0;
    const key = keyOf(s.top, g, s.section, overflow);
    const kept = old.get(key);
    if (kept) {
      old.delete(key);
      return kept;
    }
    const sheet = doc.createElement('div');
    sheet.classList.add('orw-sheet');
    sheet.dataset.key = key;
    sheet.dataset.page = String(i + 1);
    sheet.style.setProperty('top', `${s.top}px`);
    sheet.style.setProperty('width', `${g.width}px`);
    sheet.style.setProperty('height', `${g.height}px`);
    if (overflow) {
      const mark = doc.createElement('div');
      mark.classList.add('orw-sheet-overflow');
      mark.title = overflowTitle;
      sheet.append(mark);
    }
    return sheet;
  });
  layer.replaceChildren(...sheets);
}
