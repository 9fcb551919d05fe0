// Serves the built page on 127.0.0.1 and prints its address. Usage: node tools/serve.mjs ROOT [PORT]
import { resolve } from 'node:path';

import { startServer } from './serve-lib.mjs';

const root = resolve(process.argv[2] ?? 'build/web');
const server = await startServer(root, Number(process.argv[3] ?? 8080));
const { port } = server.address();
console.log(`ORU Writer (web edition) at http://127.0.0.1:${port}/`);
