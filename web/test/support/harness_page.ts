// Test-only pages at the served origin: a page script from web/test/support bundled at run time and
// answered by request interception under "/__<name>/" (never written into the build), with the
// host's security headers, so that it runs under the same policy as the shipped page.
import { join } from 'node:path';
import * as esbuild from 'esbuild';
import type { BrowserContext, Page } from 'playwright-core';

import type { Served } from './browser';
import { inPage } from './in_page';

const sourceDir = process.env.ORU_SOURCE_DIR ?? join(import.meta.dirname, '..', '..');

export async function bundleSupportScript(file: string): Promise<string> {
  const built = await esbuild.build({
    entryPoints: [join(sourceDir, 'web', 'test', 'support', file)],
    bundle: true,
    format: 'esm',
    target: 'es2022',
    write: false,
    logLevel: 'warning',
  });
  return built.outputFiles[0].text;
}

/** Opens "/__<name>/index.html", whose one script is `script`, and waits for `window.harness`. */
export async function openHarness(context: BrowserContext, served: Served, name: string, script: string): Promise<Page> {
  const page = await context.newPage();
  const headers = Object.fromEntries(served.headers);
  await page.route(`${served.url}__${name}/**`, (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path.endsWith('/harness.js')) {
      return route.fulfill({ headers: { ...headers, 'Content-Type': 'text/javascript' }, body: script });
    }
    return route.fulfill({
      headers: { ...headers, 'Content-Type': 'text/html; charset=utf-8' },
      body: '<!doctype html><html><head><script type="module" src="harness.js"></script></head><body></body></html>',
    });
  });
  await page.goto(`${served.url}__${name}/index.html`);
  // Polled through the debugging protocol: the page may have locked its evaluators away.
  for (let tries = 0; !(await inPage<boolean>(page, "'harness' in window")); tries++) {
    if (tries > 100) throw new Error(`the ${name} harness did not start`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return page;
}
