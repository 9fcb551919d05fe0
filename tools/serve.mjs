// Serves the built page on 127.0.0.1 and prints its address. Usage: node tools/serve.mjs ROOT [PORT]
// When the host's build wrote its header table next to ROOT (ROOT/../security-headers.json), every
// response carries the host's security headers, as in the desktop program.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';

import { readHeaderTable, startServer } from './serve-lib.mjs';

const root = resolve(process.argv[2] ?? 'build/web');
const table = join(dirname(root), 'security-headers.json');
const headers = existsSync(table) ? readHeaderTable(table) : [];
const server = await startServer(root, Number(process.argv[3] ?? 8080), '127.0.0.1', { headers });
const { port } = server.address();
console.log(`ORU Writer (web edition) at http://127.0.0.1:${port}/`);
if (headers.length === 0) console.log(`(without the host's security headers: ${table} is missing)`);
