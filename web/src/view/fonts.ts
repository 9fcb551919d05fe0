// The fonts documents name, laid out with the same line breaks on every device: each document font
// is registered under its own name with the installed face first and the carried font of the same
// metrics after it; the carried families are also registered under their own names.

export interface Face {
  readonly weight: string;
  readonly style: string;
  /** Local face name suffix ("Calibri Bold"). */
  readonly local: string;
  /** File name suffix ("Carlito-Bold.ttf"). */
  readonly file: string;
}

export const FACES: readonly Face[] = Object.freeze([
  { weight: '400', style: 'normal', local: '', file: 'Regular' },
  { weight: '700', style: 'normal', local: ' Bold', file: 'Bold' },
  { weight: '400', style: 'italic', local: ' Italic', file: 'Italic' },
  { weight: '700', style: 'italic', local: ' Bold Italic', file: 'BoldItalic' },
]);

/** Carried family -> the stem of its files in the font folder. */
export const CARRIED: Readonly<Record<string, string>> = Object.freeze({
  'Liberation Sans': 'LiberationSans',
  'Liberation Serif': 'LiberationSerif',
  'Liberation Mono': 'LiberationMono',
  Carlito: 'Carlito',
  Caladea: 'Caladea',
});

/** Document font -> the carried family with its metrics. */
export const SUBSTITUTES: Readonly<Record<string, string>> = Object.freeze({
  Calibri: 'Carlito',
  Cambria: 'Caladea',
  Arial: 'Liberation Sans',
  Helvetica: 'Liberation Sans',
  'Times New Roman': 'Liberation Serif',
  'Courier New': 'Liberation Mono',
});

export interface FontRegistry {
  add(face: FontFace): unknown;
}

type FaceMaker = (family: string, source: string, descriptors: FontFaceDescriptors) => FontFace;

function fileUrl(folder: string, base: string, stem: string, face: Face): string {
  const dir = folder.endsWith('/') ? folder : `${folder}/`;
  return new URL(`${dir}${stem}-${face.file}.ttf`, base).href;
}

// CSS string quoting for a local() or url() source: the names and addresses are ours, but keep
// quotes and backslashes from ever ending the string.
function quoted(text: string): string {
  return `"${text.replace(/["\\]/g, '')}"`;
}

/**
 * Registers every face; returns how many were registered (44 when all could be). Without font faces
 * or a registry nothing happens.
 */
export function registerFonts(
  folder: string,
  base: string,
  registry: FontRegistry | undefined,
  make: FaceMaker | undefined = typeof FontFace === 'function' ? (f, s, d) => new FontFace(f, s, d) : undefined,
): number {
  if (!registry || !make) return 0;
  let count = 0;
  const add = (family: string, source: string, face: Face) => {
    registry.add(make(family, source, { weight: face.weight, style: face.style, display: 'swap' }));
    count++;
  };
  for (const [name, family] of Object.entries(SUBSTITUTES)) {
    for (const face of FACES) {
      add(name, `local(${quoted(name + face.local)}), url(${quoted(fileUrl(folder, base, CARRIED[family], face))})`, face);
    }
  }
  for (const [family, stem] of Object.entries(CARRIED)) {
    for (const face of FACES) add(family, `url(${quoted(fileUrl(folder, base, stem, face))})`, face);
  }
  return count;
}
