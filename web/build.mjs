// Builds the page into ../build/web: one bundled script per web/src/**/NAME.entry.ts (as NAME.js:
// the main script, the service worker, the boot script the host injects, ...), the static files,
// the fonts and the core's .wasm (built by CMake into ../build/wasm). With --tests, also bundles web/test/*.test.ts
// into ../build/web-test for node's test runner.
// ORU_BUILD_DIR names another build folder to write into (and to take the .wasm from);
// ORU_CORE_WASM names the .wasm to copy when it was built elsewhere.
import * as esbuild from 'esbuild';
import { cpSync, existsSync, mkdirSync, readdirSync, symlinkSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const buildDir = resolve(process.env.ORU_BUILD_DIR ?? join(here, '..', 'build'));
const out = join(buildDir, 'web');
const wasm = resolve(process.env.ORU_CORE_WASM ?? join(buildDir, 'wasm', 'bin', 'oru-core.wasm'));
const withTests = process.argv.includes('--tests');

mkdirSync(out, { recursive: true });
function findEntries(dir, found = {}) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const full = join(dir, e.name);
    if (e.isDirectory()) findEntries(full, found);
    else if (e.name.endsWith('.entry.ts')) found[e.name.slice(0, -'.entry.ts'.length)] = full;
  }
  return found;
}

await esbuild.build({
  entryPoints: findEntries(join(here, 'src')),
  bundle: true,
  format: 'esm',
  target: 'es2022',
  outdir: out,
  sourcemap: true,
  logLevel: 'warning',
});

// The page-security scripts sanity/{base,wasm-gate,lockdown}.js: each is its own module and they
// import one another at run time instead of bundling copies, so a realm has one WebAssembly gate.
const sanityDir = join(here, 'src', 'runtime', 'sanity');
if (existsSync(sanityDir)) {
  await esbuild.build({
    entryPoints: Object.fromEntries(['base', 'wasm-gate', 'lockdown'].map((n) => [`sanity/${n}`, join(sanityDir, `${n}.ts`)])),
    bundle: true,
    format: 'esm',
    target: 'es2022',
    outdir: out,
    sourcemap: true,
    logLevel: 'warning',
    plugins: [{
      name: 'sanity-siblings',
      setup(build) {
        build.onResolve({ filter: /^\.\/(base|wasm-gate)\.js$/ }, (args) =>
          args.importer.startsWith(sanityDir) ? { path: args.path, external: true } : undefined);
      },
    }],
  });
}
cpSync(join(here, 'static'), out, { recursive: true });
if (process.env.ORU_CORE_WASM && !existsSync(wasm)) throw new Error(`ORU_CORE_WASM: no file ${wasm}`);
if (existsSync(wasm)) cpSync(wasm, join(out, 'oru-core.wasm'));

const fontDirs = ['/usr/share/fonts/truetype/liberation2', '/usr/share/fonts/truetype/crosextra'];
mkdirSync(join(out, 'fonts'), { recursive: true });
for (const dir of fontDirs) {
  if (!existsSync(dir)) continue;
  for (const f of readdirSync(dir)) if (f.endsWith('.ttf')) cpSync(join(dir, f), join(out, 'fonts', f));
}

if (withTests) {
  const testDir = join(here, 'test');
  const entries = readdirSync(testDir).filter((f) => f.endsWith('.test.ts')).map((f) => join(testDir, f));
  await esbuild.build({
    entryPoints: entries,
    bundle: true,
    format: 'esm',
    platform: 'node',
    target: 'node20',
    outdir: join(buildDir, 'web-test'),
    outExtension: { '.js': '.mjs' },
    packages: 'external',
    logLevel: 'warning',
  });
  // The bundled tests import their npm packages (playwright-core) by name; let node find them.
  const link = join(buildDir, 'node_modules');
  if (!existsSync(link)) symlinkSync(join(here, 'node_modules'), link, 'dir');
}
