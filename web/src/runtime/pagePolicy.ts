// The page's Content-Security-Policy and import map. The host sends the policy as a header; the
// index page carries the same policy in a meta element, which cannot hold frame-ancestors.
// 'wasm-unsafe-eval' is the one addition to the written policy: no browser compiles WebAssembly
// without it, and the page's WebAssembly is only ever compiled through the lockdown's gate.

// The desktop host's invoke bridge speaks through the web view's script messages and the ipc:
// scheme; it has no loopback HTTP origin to add to connect-src (its header policy agrees).

export const IMPORT_MAP = Object.freeze({
  imports: Object.freeze({
    '@orucloud/fw': '/vendor/fw/main.js',
    '@orucloud/fw/': '/vendor/fw/',
    '@orucloud/md': '/vendor/md/main.js',
    '@orucloud/md/': '/vendor/md/',
    '@orucloud/ooxml': '/vendor/ooxml/main.js',
    '@orucloud/ooxml/': '/vendor/ooxml/',
    '@orucloud/odf': '/vendor/odf/main.js',
    '@orucloud/odf/': '/vendor/odf/',
    '@orucloud/oview/': '/vendor/oview/',
  }),
});

/** The import map's text exactly as the index page holds it; its hash is the policy's one inline script. */
export function importMapText(): string {
  return JSON.stringify(IMPORT_MAP);
}

export interface PolicyOptions {
  /** Base64 SHA-256 of the import map's text. */
  scriptHash: string;
  /** Header form (true) adds frame-ancestors, which a meta element cannot carry. */
  header?: boolean;
  /** A host whose bridge listens on a loopback origin names it here. */
  ipcOrigin?: string;
}

export function buildPolicy(options: PolicyOptions): string {
  const directives = [
    "default-src 'self'",
    `script-src 'self' 'wasm-unsafe-eval' 'sha256-${options.scriptHash}'`,
    "style-src 'self'",
    "img-src 'self' blob: data:",
    "font-src 'self'",
    `connect-src 'self' ipc:${options.ipcOrigin ? ` ${options.ipcOrigin}` : ''}`,
    "worker-src 'self'",
    "manifest-src 'self'",
    "object-src 'none'",
    "frame-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ];
  if (options.header) directives.push("frame-ancestors 'none'");
  return directives.join('; ');
}
