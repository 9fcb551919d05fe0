// Opening files through the start screen in headless Chromium, as a person would: the Open button's
// file chooser, the hidden input, a drop on the screen. Each readable file turns the writer to
// "editing" with its text laid on sheets; a file that cannot be read leaves the start screen as it
// was, showing why.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import type { Browser, Page } from 'playwright-core';

import { buildDir, hasChromium, launchBrowser, servePage, type Served } from './support/browser';
import { inPage } from './support/in_page';
import { storedZip, tinyDocx, tinyOdt } from './support/tiny_files';

const skip = !hasChromium && 'no chromium';
let browser: Browser;
let served: Served;
const outDir = join(buildDir(), 'test-output');

before(async () => {
  if (!hasChromium) return;
  browser = await launchBrowser();
  served = await servePage();
  mkdirSync(outDir, { recursive: true });
});

after(async () => {
  await browser?.close();
  await served?.close();
});

async function startScreen(): Promise<{ page: Page; errors: string[] }> {
  const page = await browser.newPage({ viewport: { width: 1000, height: 1300 } });
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(served.url);
  await page.waitForSelector('#writer[data-state="start"] .orw-start .orw-start-open', { timeout: 15000 });
  return { page, errors };
}

const enc = new TextEncoder();
const lorem = (n: number) =>
  Array.from({ length: n }, (_, i) => `Paragraph ${i + 1}: the quick brown fox jumps over the lazy dog, again and again, until the line wraps and the page fills.`);

interface FileCase {
  name: string;
  mimeType: string;
  bytes: Uint8Array;
  /** Text the surface must show. */
  shows: string;
}

const files: FileCase[] = [
  { name: 'notes.md', mimeType: 'text/markdown', bytes: enc.encode('# Heading one\n\nSome **bold** words.\n'), shows: 'Some bold words.' },
  { name: 'notes.txt', mimeType: 'text/plain', bytes: enc.encode('First line\r\nSecond line\r\n'), shows: 'Second line' },
  { name: 'letter.docx', mimeType: 'application/octet-stream', bytes: tinyDocx(['Dear reader,', 'This came from a DOCX file.']), shows: 'This came from a DOCX file.' },
  { name: 'letter.odt', mimeType: 'application/octet-stream', bytes: tinyOdt(['Bonjour,', 'This came from an ODT file.']), shows: 'This came from an ODT file.' },
];

async function editing(page: Page): Promise<void> {
  await page.waitForSelector('#writer[data-state="editing"] .orw-surface [data-block]', { timeout: 15000 });
  // Pages are laid out again once the document fonts arrive; measure after that.
  await inPage(page, 'document.fonts.ready.then(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))))');
}

const sheetCount = (page: Page) => page.locator('.orw-sheet').count();

describe('opening a file from the start screen', { skip }, () => {
  for (const f of files) {
    test(`${f.name} through the Open button's file chooser`, async () => {
      const { page, errors } = await startScreen();
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('.orw-start-open')]);
      await chooser.setFiles({ name: f.name, mimeType: f.mimeType, buffer: Buffer.from(f.bytes) });
      await editing(page);
      assert.ok(((await page.textContent('.orw-surface')) ?? '').includes(f.shows));
      assert.ok((await sheetCount(page)) > 0);
      assert.equal(await page.isVisible('.orw-start'), false);
      const stem = f.name.replace('.', '-');
      await page.locator('.orw-sheet').first().screenshot({ path: join(outDir, `page-open-${stem}.png`) });
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('the hidden input takes a file, and a click on the drop zone opens the chooser', async () => {
    const { page } = await startScreen();
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('.orw-dropzone')]);
    assert.equal(chooser.isMultiple(), true);
    await page.setInputFiles('.orw-start input[type=file]', { name: 'a.txt', mimeType: 'text/plain', buffer: Buffer.from('typed by hand') });
    await editing(page);
    assert.equal((await page.textContent('.orw-surface'))?.trim(), 'typed by hand');
    await page.close();
  });

  test('a file dropped on the start screen opens', async () => {
    const { page } = await startScreen();
    const text = 'dropped text file';
    await inPage(page, `(() => {
      const zone = document.querySelector('.orw-dropzone');
      const dt = new DataTransfer();
      dt.items.add(new File([${JSON.stringify(text)}], 'dropped.txt', { type: 'text/plain' }));
      for (const type of ['dragenter', 'dragover']) zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: dt }));
      const marked = zone.getAttribute('data-dragover');
      zone.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
      return marked;
    })()`).then((marked) => assert.equal(marked, 'true'));
    await editing(page);
    assert.equal((await page.textContent('.orw-surface'))?.trim(), text);
    await page.close();
  });

  test('a new DOCX document opens as one empty page', async () => {
    const { page } = await startScreen();
    await page.click('.orw-start-new[data-new="docx"]');
    await editing(page);
    assert.equal(await page.getAttribute('#writer', 'data-format'), 'docx');
    assert.equal(await sheetCount(page), 1);
    await page.close();
  });
});

describe('files that cannot be opened', { skip }, () => {
  const refused: Array<{ name: string; bytes: Uint8Array; says: RegExp }> = [
    { name: 'broken.docx', bytes: storedZip([['[Content_Types].xml', '<Types/>'], ['word/document.xml', '<w:document']]), says: /“broken\.docx” could not be read: it may be damaged\./ },
    { name: 'empty.docx', bytes: new Uint8Array(0), says: /“empty\.docx” is empty\./ },
    { name: 'plain.odt', bytes: enc.encode('not a package'), says: /“plain\.odt” is not a DOCX or ODT document\./ },
  ];
  for (const r of refused) {
    test(`${r.name} shows the reason and the start screen stays`, async () => {
      const { page, errors } = await startScreen();
      await page.setInputFiles('.orw-start input[type=file]', { name: r.name, mimeType: 'application/octet-stream', buffer: Buffer.from(r.bytes) });
      await page.waitForSelector('.orw-start-error:not([hidden])', { timeout: 15000 });
      assert.match((await page.textContent('.orw-start-error-text')) ?? '', r.says);
      assert.equal(await page.getAttribute('#writer', 'data-state'), 'start');
      assert.equal(await page.isVisible('.orw-start-open'), true);
      assert.equal(await page.locator('.orw-surface').count(), 0);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  test('a damaged file after a good one keeps the open document', async () => {
    const { page } = await startScreen();
    await page.setInputFiles('.orw-start input[type=file]', { name: 'good.txt', mimeType: 'text/plain', buffer: Buffer.from('still here') });
    await editing(page);
    // The start screen is gone, but its input still hands files to the writer (the launch path).
    await page.setInputFiles('.orw-start input[type=file]', { name: 'bad.docx', mimeType: 'application/octet-stream', buffer: Buffer.from('PK\u0003\u0004broken') });
    await page.waitForSelector('.orw-start-error:not([hidden])', { state: 'attached', timeout: 15000 });
    assert.equal(await page.getAttribute('#writer', 'data-state'), 'editing');
    assert.equal((await page.textContent('.orw-surface'))?.trim(), 'still here');
    await page.close();
  });
});

// Every line of the surface's paragraphs that lies outside the text area of every sheet.
const MISPLACED = `(() => {
  const sheets = [...document.querySelectorAll('.orw-sheet')].map((s) => s.getBoundingClientRect());
  const out = [];
  for (const t of document.querySelectorAll('.orw-surface .orw-p')) {
    const range = document.createRange();
    range.selectNodeContents(t);
    for (const r of range.getClientRects()) {
      if (r.height === 0) continue;
      // The blank document's margins are 1417 twentieths of a point: 94.5 px.
      const on = sheets.some((s) => r.top >= s.top + 94 && r.bottom <= s.bottom - 94);
      if (!on) out.push(t.textContent.slice(0, 20) + ' @' + Math.round(r.top));
    }
  }
  return out;
})()`;

describe('pages', { skip }, () => {
  const cases = [
    { what: 'short paragraphs move whole to the next sheet', paragraphs: lorem(120), shot: 'page-open-long-page2.png', spacers: false },
    { what: 'long paragraphs split across sheets', paragraphs: Array.from({ length: 14 }, (_, i) => lorem(8).join(' ').replace('Paragraph 1', `Block ${i + 1}`)), shot: 'page-open-split-page2.png', spacers: true },
  ];
  for (const c of cases) {
    test(`${c.what}, and every line lies inside a sheet's margins`, async () => {
      const { page } = await startScreen();
      await page.setInputFiles('.orw-start input[type=file]', { name: 'long.txt', mimeType: 'text/plain', buffer: Buffer.from(c.paragraphs.join('\r\n')) });
      await editing(page);
      const sheets = await sheetCount(page);
      assert.ok(sheets >= 3, `${sheets} sheets`);
      assert.deepEqual(await inPage<string[]>(page, MISPLACED), []);
      if (c.spacers) {
        const spacers = await page.locator('.orw-surface .orw-page-gap').count();
        assert.ok(spacers > 0, `${spacers} spacers on ${sheets} sheets`);
      }
      await page.locator('.orw-sheet').nth(1).screenshot({ path: join(outDir, c.shot) });
      await page.close();
    });
  }
});
