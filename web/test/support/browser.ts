// Headless Chromium for page tests: Debian's /usr/bin/chromium driven by playwright-core, with
// the flags that work here as root, and the built page served on 127.0.0.1 with the security
// headers the desktop host sends (the table its build writes, security-headers.json).
import { existsSync } from 'node:fs';
import type { IncomingMessage } from 'node:http';
import type { AddressInfo } from 'node:net';
import { join } from 'node:path';
import { chromium, type Browser } from 'playwright-core';

// @ts-expect-error: plain JavaScript module shared with `make run`
import { readHeaderTable, startServer } from '../../../tools/serve-lib.mjs';
import { buildDir } from './paths';

export { buildDir };

export const CHROMIUM = process.env.ORU_CHROMIUM ?? '/usr/bin/chromium';
export const hasChromium = existsSync(CHROMIUM);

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
  /** The headers every response carries: the host's table. */
  headers: Array<[string, string]>;
  /** Every request that reached the server, in order ("GET /index.html"). */
  requests: string[];
  /** Drops every request from now on, as when the network is gone (until reopened). */
  cutNetwork(cut: boolean): void;
  close(): Promise<void>;
}

/** The host's header table; missing means the host's build has not run, which page tests refuse. */
export function hostHeaders(file = join(buildDir(), 'security-headers.json')): Array<[string, string]> {
  if (!existsSync(file)) {
    throw new Error(`${file} is missing: the host's build writes it (target oru_security_headers); the page tests run under its headers`);
  }
  return readHeaderTable(file);
}

export async function servePage(root = join(buildDir(), 'web')): Promise<Served> {
  const headers = hostHeaders();
  const requests: string[] = [];
  let cut = false;
  const gate = (req: IncomingMessage) => {
    requests.push(`${req.method} ${req.url}${cut ? ' (dropped)' : ''}`);
    return !cut;
  };
  const server = await startServer(root, 0, '127.0.0.1', { headers, gate });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    headers,
    requests,
    cutNetwork: (on: boolean) => void (cut = on),
    close: () => new Promise<void>((ok) => {
      server.closeAllConnections?.();
      server.close(() => ok());
    }),
  };
}
