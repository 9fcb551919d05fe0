// A test-only page script (bundled by the page tests at run time, never shipped): it exposes the
// runtime pieces on `window.harness` so that tests can drive them in a real browser realm.
import { applyBase } from '../../src/runtime/sanity/base';
import { sanitizeHtml } from '../../src/runtime/sanitize';
import { createServices } from '../../src/runtime/services';

Object.defineProperty(window, 'harness', {
  value: Object.freeze({ applyBase, sanitizeHtml, createServices }),
  enumerable: false,
});
