// Headless Chromium for page tests: Debian's /usr/bin/chromium driven by playwright-core, with
// the flags that work here as root, and the built page served on 127.0.0.1.
import { existsSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import { join, resolve } from 'node:path';
import { chromium, type Browser } from 'playwright-core';

// @ts-expect-error: plain JavaScript module shared with `make run`
import { startServer } from '../../../tools/serve-lib.mjs';

export const CHROMIUM = process.env.ORU_CHROMIUM ?? '/usr/bin/chromium';
export const hasChromium = existsSync(CHROMIUM);

export function buildDir(): string {
  return resolve(process.env.ORU_BUILD_DIR ?? 'build');
}

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export interface Served {
  url: string;
  close(): Promise<void>;
}

export async function servePage(root = join(buildDir(), 'web')): Promise<Served> {
  const server = await startServer(root, 0);
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise<void>((ok) => server.close(() => ok())),
  };
}
