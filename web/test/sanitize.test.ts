import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { decodeCharRefs, defaultAllowlist, isSafeUrl, makeSanitizer, sanitizeHtml } from '../src/runtime/sanitize';

describe('sanitizeHtml: the documented cases', () => {
  const cases: Array<[string, string, Parameters<typeof sanitizeHtml>[1]?]> = [
    ['<p onclick="x()">Hi<script>bad()</script></p>', '<p>Hi</p>'],
    ['<a href=" java\u0001 script:alert(1)">x</a>', '<a>x</a>'],
    ['<a href="https://example.com/" target="_blank">x</a>', '<a href="https://example.com/" target="_blank" rel="noopener noreferrer">x</a>'],
    ['<a href="https://x.org" rel="NoOpener" target="_blank">x</a>', '<a href="https://x.org" target="_blank" rel="noopener noreferrer">x</a>'],
    ['<a href="HTTP://x.org" target="frame1" rel="noopener noreferrer">x</a>', '<a href="HTTP://x.org" target="frame1" rel="noopener noreferrer">x</a>'],
    ['<a href="https://x.org" target="_self">x</a>', '<a href="https://x.org" target="_self">x</a>'],
    ['<a href="/local" target="_blank">x</a>', '<a href="/local" target="_blank">x</a>'],
    ['<img src="data:image/png;base64,AAAA">', '<img />'],
    ['<img src="data:image/png;base64,AAAA">', '<img src="data:image/png;base64,AAAA" />', { allowDataImage: true }],
    ['<img src="data:text/html;base64,AAAA">', '<img />', { allowDataImage: true }],
    ['<a href="data:image/png;base64,AAAA">x</a>', '<a>x</a>', { allowDataImage: true }],
    ['<div style="color:red" data-x="1">t</div>', '<div>t</div>'],
    ['<br>', '<br />'],
    ['<p>keep<style>p{}</style> this</p>', '<p>keep this</p>'],
    ['<p>a<style>x</p><p>b</p>', '<p>a'],
    ['<p>a<svg/>b</p><p>c</p>', '<p>a'],
    ['<script >x</script>ok', 'ok'],
    ['< SCRIPT>x</ script >ok', 'ok'],
    ['a < b', 'a < b'],
    ['a < b > c', 'a <b> c'],
    ['x <b onclick="y"', 'x '],
    ['<P CLASS="Intro" ID=x>T</P>', '<p class="Intro" id="x">T</p>'],
    ['<p title="a\n\t  b" title="last">x</p>', '<p title="last">x</p>'],
    ['<p title=\'say "hi" <b>\'>x</p>', '<p title="say hi b">x</p>'],
    ['<td colspan=2 onmouseover=x>c</td>', '<td colspan="2">c</td>'],
    ['<custom-tag>text</custom-tag>', 'text'],
    ['<!-- note -->x<!---->y', 'xy'],
    ['a\u0000b', 'ab'],
    ['<p v-html="x" ng-click="y" :a="1" @b="2" data-bind="z">x</p>', '<p>x</p>'],
    ['<b>x</b>', 'x', { allowedTags: ['i'] }],
    ['<b data-k="v" class="c">x</b>', '<b data-k="v">x</b>', { allowedAttributes: { b: ['data-k'] } }],
    ['<a href="ftp://x">x</a>', '<a>x</a>', { urlSchemes: ['https'] }],
    ['<a href="web+app:x">x</a>', '<a href="web+app:x">x</a>', { urlSchemes: ['web+app'] }],
    ['<textarea><b>x</b></textarea>', '<b>x</b>', { dropDangerousContent: false }],
  ];
  for (const [input, expected, options] of cases) {
    test(JSON.stringify(input) + (options ? ` ${JSON.stringify(options)}` : ''), () => {
      assert.equal(sanitizeHtml(input, options), expected);
    });
  }

  test('anything but non-empty text gives the empty text, and nothing throws', () => {
    for (const input of [undefined, null, 42, {}, [], '', Symbol('x')]) assert.equal(sanitizeHtml(input), '');
    assert.equal(sanitizeHtml('<b>x</b>', null as never), '<b>x</b>');
  });
});

// Hostile payloads in the style of the well-known sanitizer test suites: event handlers, script
// schemes hidden by character references and controls, namespace confusion, raw-text elements,
// tags the attacker wants the browser to see but the filter to miss.
const HOSTILE = [
  '<img src=x onerror=alert(1)>',
  '<svg onload=alert(1)>',
  '<svg><script>alert(1)</script></svg>',
  '<a href="jAva&Tab;script:alert(1)">x</a>',
  '<a href="javascript&colon;alert(1)">x</a>',
  '<a href="&#106;avascript:alert(1)">x</a>',
  '<a href="&#x6A;avascript&#x3A;alert(1)">x</a>',
  '<a href="&#0000106&#0000097&#0000118&#0000097&#0000115&#0000099&#0000114&#0000105&#0000112&#0000116&#0000058alert(1)">x</a>',
  '<a href="java&NewLine;script&colon;alert(1)">x</a>',
  '<a href="  \u000e javascript:alert(1)">x</a>',
  '<a href="vbscript:msgbox(1)">x</a>',
  '<a href="data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==">x</a>',
  '<IMG SRC="javascript:alert(\'XSS\');">',
  '<img src=x:alert(alt) onerror=eval(src) alt=0>',
  '<img/src=x/onerror=alert(1)>',
  '<img src="x" o\u0000nerror="alert(1)">',
  '<details open ontoggle=alert(1)>',
  '<a x\'y onmouseover=alert(1)>hover</a>',
  '<a title="x\' onmouseover=alert(1) \'">x</a>',
  '<p title="</p><img src=x onerror=alert(1)>">x</p>',
  '<iframe src="javascript:alert(1)"></iframe>',
  '<object data="javascript:alert(1)"></object>',
  '<embed src="javascript:alert(1)">',
  '<scr<script>ipt>alert(1)</script>',
  '<<script>script>alert(1)<</script>/script>',
  '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>',
  '<svg></p><style><a id="</style><img src=1 onerror=alert(1)>">',
  '<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>',
  '<noscript><p title="</noscript><img src=x onerror=alert(1)>">',
  '<xmp><p title="</xmp><img src=x onerror=alert(1)>">',
  '<template><img src=x onerror=alert(1)></template>',
  '<p title="<!--"><img src=x onerror=alert(1)>-->',
  '<div style="background:url(javascript:alert(1))">x</div>',
  '<base href="https://evil.example/">',
  '<meta http-equiv="refresh" content="0;url=javascript:alert(1)">',
  '<link rel=stylesheet href="https://evil.example/x.css">',
  '<a href="https://x" ping="https://evil.example/">x</a>',
  '<form action="javascript:alert(1)"><button formaction="javascript:alert(1)">x</button></form>',
  '<img srcset="javascript:alert(1) 1x">',
];

/** The attributes of every tag in sanitized output, decoded as the browser would decode them. */
function tagsOf(html: string): Array<{ name: string; attrs: Array<[string, string]> }> {
  const tags = [];
  for (const m of html.matchAll(/<([a-z][a-z0-9-]*)((?:\s+[^\s=>]+="[^"]*")*)\s*\/?>/g)) {
    const attrs = [...m[2].matchAll(/([^\s=]+)="([^"]*)"/g)].map((a) => [a[1], decodeCharRefs(a[2])] as [string, string]);
    tags.push({ name: m[1], attrs });
  }
  return tags;
}

function assertHarmless(out: string, input: string): void {
  const where = `${JSON.stringify(input)} -> ${JSON.stringify(out)}`;
  // Every "<" that starts a tag in the output is one the filter wrote.
  const written = tagsOf(out);
  const tagStarts = [...out.matchAll(/<\/?[a-z]/gi)].length;
  assert.equal(written.length + [...out.matchAll(/<\/[a-z][a-z0-9-]*>/g)].length, tagStarts, where);
  for (const { name, attrs } of written) {
    assert.ok(defaultAllowlist.tags.has(name), `tag ${name}: ${where}`);
    for (const [attr, value] of attrs) {
      assert.doesNotMatch(attr, /^on|^style$|^srcset$|^action$|^formaction$|^ping$/i, where);
      if (attr === 'href' || attr === 'src') assert.ok(isSafeUrl(value), `${attr}=${value}: ${where}`);
    }
  }
  // Only "<" or "</" directly followed by a letter opens a tag in the browser ("< script" is text).
  assert.doesNotMatch(out, /<\/?(?:script|style|svg|math|iframe|object|embed|base|meta|link|template|noscript|xmp|form)\b/i, where);
}

describe('sanitizeHtml: hostile payloads come out harmless', () => {
  for (const payload of HOSTILE) {
    test(JSON.stringify(payload), () => {
      assertHarmless(sanitizeHtml(payload), payload);
    });
  }

  test('dropping a tag never joins the text around it into a new tag', () => {
    assert.equal(sanitizeHtml('<<x>img src=x onerror=alert(1)>'), '&lt;img src=x onerror=alert(1)>');
    assert.equal(sanitizeHtml('<</x>img src=x onerror=alert(1)>'), '&lt;img src=x onerror=alert(1)>');
    assert.equal(sanitizeHtml('x</<x>b>'), 'x&lt;/b>');
    assert.equal(sanitizeHtml('<<b>x</b>'), '<<b>x</b>');
    assert.equal(sanitizeHtml('1 <<x> 2'), '1 < 2');
  });

  test('a scheme spelled with character references is refused', () => {
    assert.equal(sanitizeHtml('<a href="javascript&#58;alert(1)">x</a>'), '<a>x</a>');
    assert.equal(sanitizeHtml('<a href="https://x.org/?a=1&amp;b=2">x</a>'), '<a href="https://x.org/?a=1&amp;b=2">x</a>');
    assert.equal(sanitizeHtml('<a href="page?a=1&b=2">x</a>'), '<a href="page?a=1&b=2">x</a>');
  });
});

describe('sanitizeHtml: generated markup', () => {
  // Markup assembled from the pieces attackers combine; every result must pass the same check as
  // the fixed payloads. A fixed seed keeps failures reproducible.
  const PIECES = [
    '<', '>', '/', '</', '<!--', '-->', '=', '"', "'", ' ', '\t', '\n', '&', '&#106;', '&colon;', '&Tab;', '\u0000',
    'a', 'img', 'p', 'svg', 'script', 'style', 'math', 'iframe', 'noscript', 'textarea', 'b', 'div', 'SCRIPT',
    'src', 'href', 'onerror', 'onclick', 'style', 'title', 'target', 'rel', 'x', 'javascript:', 'java\tscript:',
    'data:text/html,', 'https://x', 'alert(1)', '_blank',
  ];
  let seed = 0x2545f491;
  const next = () => {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) / 0x100000000;
  };
  test('3000 random inputs come out harmless', () => {
    for (let i = 0; i < 3000; i++) {
      let input = '';
      const n = 1 + Math.floor(next() * 40);
      for (let k = 0; k < n; k++) input += PIECES[Math.floor(next() * PIECES.length)];
      assertHarmless(sanitizeHtml(input), input);
    }
  });
});

describe('sanitizeHtml: large and deep inputs stay bounded', () => {
  // Each of these is quadratic in a naive regular-expression filter; the timeout is a hang guard.
  const big = 400_000;
  const inputs: Array<[string, string]> = [
    ['many unclosed dangerous openings', '<script'.repeat(big / 7)],
    ['many unclosed quoted attributes', '<a title="'.repeat(big / 10)],
    ['many tags without an end', '<b '.repeat(big / 3)],
    ['many spaced openings without an end', '< b'.repeat(big / 3)],
    ['deeply nested elements', '<div>'.repeat(100_000) + 'x' + '</div>'.repeat(100_000)],
    ['many closed pairs', '<style>x</style>'.repeat(big / 16)],
  ];
  for (const [name, input] of inputs) {
    test(name, { timeout: 10_000 }, () => {
      const out = sanitizeHtml(input);
      assert.ok(out.length <= input.length);
    });
  }

  test('nested divs keep their structure', () => {
    const out = sanitizeHtml('<div>'.repeat(100_000) + 'x' + '</div>'.repeat(100_000));
    assert.equal(out, '<div>'.repeat(100_000) + 'x' + '</div>'.repeat(100_000));
  });
});

describe('the sanitize module', () => {
  test('isSafeUrl uses the default schemes and allows data images only when asked', () => {
    assert.equal(isSafeUrl('https://x'), true);
    assert.equal(isSafeUrl('web+x:y'), false);
    assert.equal(isSafeUrl('web+x:y', ['web+x']), true);
    assert.equal(isSafeUrl('data:image/png;base64,AA'), false);
    assert.equal(isSafeUrl('data:image/png;base64,AA', undefined, true), true);
  });

  test('it runs on the policy it is given', () => {
    const strict = makeSanitizer({ isSafeUrl: () => false });
    assert.equal(strict.sanitizeHtml('<a href="https://x">x</a>'), '<a>x</a>');
  });

  test('defaultAllowlist holds the defaults', () => {
    assert.equal(defaultAllowlist.tags.size, 57);
    assert.deepEqual([...defaultAllowlist.attributes.get('img')!], ['src', 'alt', 'width', 'height', 'loading']);
    assert.deepEqual(defaultAllowlist.urlSchemes, ['http', 'https', 'mailto', 'tel', 'ftp']);
  });
});
