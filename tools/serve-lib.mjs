// A static file server for the built page, bound to 127.0.0.1 (web edition and page tests).
// Only files under the root are served: the request path is decoded once, normalised, and refused
// when it leaves the root or names a dot-file. Usage: node tools/serve.mjs ROOT [PORT]
//
// With `headers`, every response carries the desktop host's security headers. The host's build
// writes them to security-headers.json in its build folder from the host's own code
// (shell/tools/security_headers_json.cpp), so that this server cannot send a table of its own.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.map': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

export function resolveRequestPath(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  const rel = normalize(decoded).replace(/^([/\\])+/, '');
  if (rel.split(/[/\\]/).some((seg) => seg === '..' || (seg.startsWith('.') && seg.length > 0))) return null;
  const full = resolve(root, rel === '' ? 'index.html' : rel);
  if (full !== resolve(root) && !full.startsWith(resolve(root) + sep)) return null;
  return full;
}

export const HEADER_TABLE_FORMAT = 'oru-security-headers/1';

/**
 * Reads the host's header table: {"format":"oru-security-headers/1","headers":[[name, value], ...]}.
 * Anything else is refused, so that a damaged or older file cannot quietly weaken the tests.
 */
export function readHeaderTable(file) {
  const table = JSON.parse(readFileSync(file, 'utf8'));
  const headers = table?.headers;
  if (table?.format !== HEADER_TABLE_FORMAT || !Array.isArray(headers) || headers.length === 0 ||
      !headers.every((h) => Array.isArray(h) && h.length === 2 && typeof h[0] === 'string' && typeof h[1] === 'string' && h[0] !== '')) {
    throw new Error(`${file}: not a header table of the form ${HEADER_TABLE_FORMAT}`);
  }
  return headers.map(([name, value]) => [name, value]);
}

/**
 * Serves `root`. Options: `headers`, a list of [name, value] sent with every response (the host's
 * table); `gate`, a function of the request answering false to refuse it (the connection is
 * dropped, as when the network is gone).
 */
export function startServer(root, port = 0, host = '127.0.0.1', options = {}) {
  const extra = options.headers ?? [];
  const server = createServer(async (req, res) => {
    if (options.gate && !options.gate(req)) {
      req.socket.destroy();
      return;
    }
    for (const [name, value] of extra) res.setHeader(name, value);
    const target = resolveRequestPath(root, req.url ?? '/');
    if (!target || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(target ? 405 : 404).end();
      return;
    }
    try {
      let file = target;
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      res.writeHead(200, {
        'Content-Type': MIME[extname(file)] ?? 'application/octet-stream',
        'X-Content-Type-Options': 'nosniff',
        'Cache-Control': 'no-cache',
      });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(port, host, () => ok(server)));
}
