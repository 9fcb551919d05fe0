// The page's half of opening a document: a file's bytes go to the core's session, which decides
// the format from the bytes, reads the document and keeps it behind a handle; a refusal comes
// back with the session's reason in the interface language.
import { CoreError, type Core } from '../core/loader';
import { envelope } from '../modules/envelope';
import type { Translate } from './texts';

const decoder = new TextDecoder('utf-8');

/** Files above this size are refused before they are read (100 MiB). */
export const MAX_FILE_BYTES = 104857600;

export type Format = 'docx' | 'odt' | 'md' | 'txt';

export interface LossEntry {
  key: string;
  n: number;
  names?: string[];
}

export interface OpenedDocument {
  /** The core's document handle (doc.json, doc.release, view.render work on it). */
  handle: number;
  format: Format;
  /** The file's name; null for a new document. */
  name: string | null;
  /** What the open left out (Markdown only), and those losses as texts. */
  losses: LossEntry[];
  texts: string[];
}

/** An open that did not happen: the message is the session's reason, the code its cause. */
export class OpenError extends Error {
  override readonly name = 'OpenError';
  readonly code: string;
  constructor(code: string, message: string) {
    super(message);
    this.code = code;
  }
}

function asOpenError(e: unknown): OpenError {
  if (e instanceof CoreError) return new OpenError(e.code, e.message);
  return new OpenError('session/damaged', String((e as Error)?.message ?? e));
}

/** Opens bytes through the core's session. `size` is the size the file declared, when known. */
export function openBytes(core: Core, locale: string, name: string, bytes: Uint8Array, size?: number): OpenedDocument {
  let out: Omit<OpenedDocument, 'name'>;
  try {
    const header = size === undefined ? { name, locale } : { name, size, locale };
    out = JSON.parse(decoder.decode(core.call('session.open', envelope(header, bytes)))) as Omit<OpenedDocument, 'name'>;
  } catch (e) {
    throw asOpenError(e);
  }
  return { ...out, name: name || null };
}

/**
 * Reads a file and opens it. A file declaring more than 100 MiB is refused by the session without
 * being read; a file the browser cannot read is refused with the session's `read` reason.
 */
export async function openFile(core: Core, locale: string, t: Translate, file: File): Promise<OpenedDocument> {
  if (file.size > MAX_FILE_BYTES) return openBytes(core, locale, file.name, new Uint8Array(0), file.size);
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    throw new OpenError('session/read', t('open.error.read', { name: file.name || t('doc.untitled') }));
  }
  return openBytes(core, locale, file.name, bytes, file.size);
}

/** A new blank document of the format, read like any file. */
export function blankDocument(core: Core, locale: string, format: 'docx' | 'odt'): OpenedDocument {
  try {
    const r = core.callJson<{ handle: number; format: Format }>('session.blank', { format, locale });
    return { handle: r.handle, format: r.format, name: null, losses: [], texts: [] };
  } catch (e) {
    throw asOpenError(e);
  }
}
