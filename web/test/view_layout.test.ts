// The pure halves of the page view's layout: merging client rectangles into lines, where a
// paragraph may be split, the flow input built from measurements, and the font registrations.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { documentFacts } from '../src/view/facts';
import { buildFlowInput, type Geometry } from '../src/view/flow';
import { registerFonts } from '../src/view/fonts';
import { mergeLines, paragraphSplits, type Measured } from '../src/view/measure';

const rect = (top: number, bottom: number) => ({ top, bottom, height: bottom - top });
const lines = (n: number, h = 20) => Array.from({ length: n }, (_, i) => ({ top: 100 + i * h, bottom: 100 + (i + 1) * h }));

describe('lines and split offsets', () => {
  test('rectangles overlapping by more than 2 px are one line; empty ones are dropped', () => {
    const merged = mergeLines([rect(110, 130), rect(112, 128), rect(129, 150), rect(140, 140), rect(150, 171)], 10);
    assert.deepEqual(merged, [
      { top: 100, bottom: 120 },
      { top: 119, bottom: 140 },
      { top: 140, bottom: 161 },
    ]);
  });

  const cases: Array<{ what: string; n: number; keep?: boolean; tall?: boolean; want: number[] }> = [
    { what: '5 lines split before the third or the fourth line', n: 5, want: [40, 60] },
    { what: '4 lines split only in the middle', n: 4, want: [40] },
    { what: '3 lines never split', n: 3, want: [] },
    { what: 'kept lines that fit never split', n: 8, keep: true, want: [] },
    { what: 'kept lines taller than the page still split', n: 5, keep: true, tall: true, want: [40, 60] },
  ];
  for (const c of cases) {
    test(c.what, () => {
      assert.deepEqual(paragraphSplits(lines(c.n), 100, c.keep ?? false, c.n * 20, c.tall ? 50 : 1000), c.want);
    });
  }
});

const page: Geometry = { width: 794, height: 1123, top: 96, right: 96, bottom: 96, left: 96, header: 48, footer: 48, type: 'nextPage', sided: false };

function measured(top: number, height: number, extra: Partial<Measured> = {}): Measured {
  return { top, bottom: top + height, height, marginTop: 0, marginBottom: 0, lines: [], rows: [], endsWithBreak: false, forced: [], ...extra };
}

describe('the flow input', () => {
  const doc = {
    sections: [{ id: 's1', start: null, props: {} }, { id: 's2', start: 'p4', props: { type: 'continuous' } }],
    stories: {
      body: [
        { id: 'p1', type: 'paragraph', props: { keepNext: true }, inlines: [{ type: 'text', text: 'a' }] },
        { id: 'p2', type: 'paragraph', props: { pageBreakBefore: true }, inlines: [{ type: 'text', text: 'b' }] },
        { id: 'p3', type: 'paragraph', props: {}, inlines: [] },
        { id: 'p4', type: 'table', props: {} },
      ],
    },
  };

  test('facts: sections by their start block, keep and break flags, the hanging empty paragraph', () => {
    const f = documentFacts(doc);
    assert.deepEqual(f.blocks.map((b) => b.section), [0, 0, 0, 1]);
    assert.deepEqual(f.blocks.map((b) => b.keepNext), [true, false, false, false]);
    assert.deepEqual(f.blocks.map((b) => b.pageBreakBefore), [false, true, false, false]);
    assert.deepEqual(f.blocks.map((b) => b.hangs), [false, false, true, false]);
  });

  test('gaps are the space the browser left; breaks come from the block before or the block itself', () => {
    const f = documentFacts(doc);
    const m = [
      measured(106, 20, { endsWithBreak: false }),
      measured(130, 20, { endsWithBreak: true }),
      measured(162, 20),
      measured(190, 60, { rows: [20, 40] }),
    ];
    const input = buildFlowInput(m, f.blocks, [page, { ...page, type: 'continuous' }], 96);
    assert.deepEqual(input.gaps, [10, 4, 12, 8]);
    assert.deepEqual(input.sections, [0, 0, 0, 1]);
    // p2 has its own page break before; p3 follows a block ending with a page break.
    assert.deepEqual(input.breaks, [false, true, true, false]);
    assert.deepEqual(input.keeps, [true, false, false, false]);
    assert.deepEqual(input.splits[3], [20, 40]);
    assert.deepEqual(input.hangs, [false, false, true, false]);
    assert.equal(input.trailing, false);
  });

  test('a document that ends with a page break is trailing', () => {
    const f = documentFacts({ stories: { body: [{ id: 'a', type: 'paragraph', inlines: [] }] } });
    const input = buildFlowInput([measured(96, 20, { endsWithBreak: true })], f.blocks, [page], 96);
    assert.equal(input.trailing, true);
    assert.deepEqual(input.breaks, [false]);
  });
});

describe('fonts', () => {
  test('44 faces: each document font with its local face first, then each carried family', () => {
    const made: Array<{ family: string; source: string; weight?: string; style?: string }> = [];
    const n = registerFonts('fonts', 'https://app.example/index.html', { add: () => undefined }, (family, source, d) => {
      made.push({ family, source, weight: d.weight, style: d.style });
      return {} as FontFace;
    });
    assert.equal(n, 44);
    const boldCalibri = made.find((f) => f.family === 'Calibri' && f.weight === '700' && f.style === 'normal');
    assert.equal(boldCalibri?.source, 'local("Calibri Bold"), url("https://app.example/fonts/Carlito-Bold.ttf")');
    const courier = made.find((f) => f.family === 'Courier New' && f.weight === '700' && f.style === 'italic');
    assert.match(courier?.source ?? '', /^local\("Courier New Bold Italic"\), url\(".*\/fonts\/LiberationMono-BoldItalic\.ttf"\)$/);
    assert.equal(made.filter((f) => f.family === 'Caladea').length, 4);
    assert.equal(made.some((f) => f.family === 'Georgia'), false);
  });

  test('nothing is registered without a registry or font faces', () => {
    assert.equal(registerFonts('fonts/', 'https://a.example/', undefined), 0);
    assert.equal(registerFonts('fonts/', 'https://a.example/', { add: () => undefined }, undefined), 0);
  });
});
