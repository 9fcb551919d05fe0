import assert from 'node:assert/strict';
import { test } from 'node:test';

import { isBlockedTag, isClobberValue, isEventAttr, isSafeAttrName, isSafeCss, isSafeUrl } from '../src/runtime/secPolicy';

test('isSafeUrl', () => {
  const rows: Array<[unknown, boolean, unknown?, boolean?]> = [
    ['', true],
    ['#top', true],
    ['/abs', true],
    ['?q=1', true],
    ['./rel', true],
    ['../up', true],
    ['page.html', true],
    ['a/b:c', true],
    ['https://x.org', true],
    ['HTTPS://x.org', true],
    ['mailto:a@b', true],
    ['tel:+1', true],
    ['ftp://x', true],
    ['javascript:alert(1)', false],
    [' JaVa\tScRiPt:alert(1)', false],
    ['java\u0000script:x', false],
    ['\u007fjavascript:x', false],
    ['vbscript:x', false],
    ['file:///etc/passwd', false],
    ['jar:x', false],
    ['data:text/html,x', false],
    ['data:application/pdf,x', false],
    ['data:image/png;base64,AA', true],
    ['data:image/svg+xml,<svg/>', true],
    ['data:image/tiff;base64,AA', false],
    ['data:image/png;base64,AA', false, undefined, false],
    ['blob:https://x/1', false],
    ['custom:x', false],
    ['custom:x', true, ['custom']],
    ['custom:x', true, new Set(['CUSTOM'])],
    [null, false],
    [42, false],
  ];
  for (const [url, safe, schemes, dataImage] of rows) {
    assert.equal(isSafeUrl(url, schemes as string[] | undefined, dataImage), safe, JSON.stringify([url, schemes, dataImage]));
  }
});

test('attribute, tag and style rules', () => {
  assert.equal(isClobberValue('id', 'cookie'), true);
  assert.equal(isClobberValue('name', 'documentElement'), true);
  assert.equal(isClobberValue('class', 'cookie'), false);
  assert.equal(isClobberValue('id', 'intro'), false);
  assert.equal(isEventAttr('onClick'), true);
  assert.equal(isEventAttr('title'), false);
  assert.equal(isSafeAttrName('title'), true);
  assert.equal(isSafeAttrName('ONLOAD'), false);
  assert.equal(isSafeAttrName('_x'), false);
  assert.equal(isBlockedTag('SCRIPT'), true);
  assert.equal(isBlockedTag('scripts'), false);
  assert.equal(isSafeCss('color', 'red'), true);
  assert.equal(isSafeCss('color'), true);
  assert.equal(isSafeCss('width', 'expression(alert(1))'), false);
  assert.equal(isSafeCss('width', 'EXPRE\u0000SSION (alert(1))'), false);
  assert.equal(isSafeCss('background', "url( 'JavaScript:alert(1)')"), false);
  assert.equal(isSafeCss('background', 'url(data:image/png;base64,AA)'), true);
  assert.equal(isSafeCss('Behavior', 'x'), false);
  assert.equal(isSafeCss('-ms-behavior', 'x'), false);
});
