// The page flow's input and result as the core's pageflow.flow call speaks them, and the input
// built from the measured blocks.
import type { BlockFacts } from './facts';
import { paragraphSplits, type Measured } from './measure';

export interface Column {
  x: number;
  width: number;
}

export interface Geometry {
  width: number;
  height: number;
  top: number;
  right: number;
  bottom: number;
  left: number;
  header: number;
  footer: number;
  columns?: Column[];
  type: string;
  sided: boolean;
  follow?: Geometry;
}

export interface FlowInput {
  geometries: Geometry[];
  heights: number[];
  gaps: number[];
  sections: number[];
  breaks: boolean[];
  keeps: boolean[];
  splits: number[][];
  forced: number[][];
  hangs: boolean[];
  trailing: boolean;
  pageGap: number;
}

export interface FlowPage {
  index: number;
  section: number;
  first: number | null;
  last: number | null;
  follow?: boolean;
  overflow?: number[];
  hang?: number[];
}

export interface FlowResult {
  pages: FlowPage[];
  sheets: Array<{ top: number; section: number; follow: boolean }>;
  tops: number[];
  cols: number[];
  pushes: Array<number | null>;
  splits: Record<string, Array<{ at: number; gap: number }>>;
  height: number;
}

export const PAGE_GAP = 24;

/** The geometry a sheet uses: its section's, or the section's follow pages'. */
export function sheetGeometry(geometries: Geometry[], section: number, follow: boolean): Geometry {
  const g = geometries[section] ?? geometries[0];
  return follow && g.follow ? g.follow : g;
}

/**
 * The flow input from the measurements (taken with no pushes and no spacers in place). The gap of
 * a block is the space the browser left between it and the block before (margins collapsed), or
 * its own top margin for the first block.
 */
export function buildFlowInput(measured: Measured[], facts: BlockFacts[], geometries: Geometry[], textTop: number, pageGap = PAGE_GAP): FlowInput {
  const input: FlowInput = {
    geometries,
    heights: [],
    gaps: [],
    sections: [],
    breaks: [],
    keeps: [],
    splits: [],
    forced: [],
    hangs: [],
    trailing: false,
    pageGap,
  };
  measured.forEach((m, i) => {
    const f = facts[i];
    const section = Math.min(f?.section ?? 0, geometries.length - 1);
    const g = geometries[section];
    const textHeight = g.height - g.top - g.bottom;
    const prev = measured[i - 1];
    input.heights.push(m.height);
    input.gaps.push(Math.max(0, prev ? m.top - prev.bottom : m.top - textTop));
    input.sections.push(section);
    input.breaks.push(i > 0 && ((prev?.endsWithBreak ?? false) || (f?.pageBreakBefore ?? false)));
    input.keeps.push(f?.keepNext ?? false);
    input.splits.push(m.lines.length > 0 ? paragraphSplits(m.lines, m.top, f?.keepLines ?? false, m.height, textHeight) : m.rows);
    input.forced.push(m.forced);
    input.hangs.push(f?.hangs ?? false);
  });
  input.trailing = measured.length > 0 && measured[measured.length - 1].endsWithBreak;
  return input;
}
