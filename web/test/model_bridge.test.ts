import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { CoreError, loadCore } from '../src/core/loader';
import { coreWasmPath } from './support/paths';

const wasmPath = coreWasmPath();

interface Handle {
  handle: number;
}
interface Applied {
  changed: string[];
  selection: unknown;
}
interface Undone {
  done: boolean;
  changed: string[];
}
interface Block {
  id: string;
  inlines: { type: string; text?: string }[];
}

const caret = (block: string, offset: number) => ({ anchor: { block, offset }, head: { block, offset } });

test('a document edited, read back, undone and redone through the core', async () => {
  const core = await loadCore(readFileSync(wasmPath));
  const { handle } = core.callJson<Handle>('doc.create', {
    body: [
      { id: 'p1', type: 'paragraph', props: {}, inlines: [{ type: 'text', text: 'Hello', marks: {} }] },
      { id: 'p2', type: 'paragraph', props: {}, inlines: [] },
    ],
  });
  const applied = core.callJson<Applied>('tx.apply', {
    handle,
    transaction: {
      origin: 'typing',
      time: 10,
      steps: [{ type: 'replace', block: 'p1', from: 5, to: 5, inlines: [{ type: 'text', text: ' wörld 😀', marks: {} }] }],
      selectionBefore: caret('p1', 5),
      selectionAfter: caret('p1', 14),
    },
  });
  assert.deepEqual(applied, { changed: ['p1'], selection: caret('p1', 14) });
  const block = core.callJson<Block>('doc.block', { handle, id: 'p1' });
  assert.equal(block.inlines.map((i) => i.text).join(''), 'Hello wörld 😀');

  const undone = core.callJson<Undone>('doc.undo', { handle });
  assert.equal(undone.done, true);
  assert.deepEqual(undone.changed, ['p1']);
  assert.equal(core.callJson<Block>('doc.block', { handle, id: 'p1' }).inlines[0].text, 'Hello');
  core.callJson('doc.redo', { handle });
  assert.equal(core.callJson<Block>('doc.block', { handle, id: 'p1' }).inlines[0].text, 'Hello wörld 😀');
  core.callJson('doc.release', { handle });
});

test('refusals arrive as CoreError with the model code and leave the document as it was', async () => {
  const core = await loadCore(readFileSync(wasmPath));
  assert.throws(() => core.callJson('doc.create', { body: [] }), (e: unknown) => {
    assert.ok(e instanceof CoreError);
    assert.equal(e.code, 'model/invariant');
    assert.equal(e.message, 'model/invariant: story body holds no block');
    return true;
  });
  const { handle } = core.callJson<Handle>('doc.create', { body: [{ id: 'p1', type: 'paragraph' }] });
  assert.throws(
    () =>
      core.callJson('tx.apply', {
        handle,
        transaction: { steps: [{ type: 'replace', block: 'p1', from: 0, to: 3, inlines: [] }] },
      }),
    { code: 'model/bad-position', message: 'model/bad-position: offset 3 outside p1 (0 to 0)' },
  );
  const doc = core.callJson<{ stories: { body: Block[] } }>('doc.json', { handle });
  assert.deepEqual(doc.stories.body[0].inlines, []);
  core.callJson('doc.release', { handle });
  assert.throws(() => core.callJson('doc.json', { handle }), { code: 'bridge/unknown-handle' });
});
