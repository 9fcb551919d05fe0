// The writer: the start screen while no document is open, the page view once one is. Every file,
// whether chosen, dropped or launched, is opened through the core's session; a file that cannot
// be opened is reported on the start screen, which stays as it was.
//
// The writer element carries data-state "start" or "editing" (and "opening" while a file is read).
import type { Core } from '../core/loader';
import { createBodyView, type BodyView } from '../view/bodyView';
import { blankDocument, openFile, OpenError, type OpenedDocument } from './documentOpen';
import { createIntake } from './fileIntake';
import { createStartScreen, type StartScreen } from './startScreen';
import type { Texts } from './texts';

export interface WriterOptions {
  root: HTMLElement;
  core: Core;
  texts: Texts;
  /** Spoken or shown briefly: "3 more files were not opened." */
  announce?: (text: string) => void;
}

export interface Writer {
  readonly start: StartScreen;
  /** The open document, or null on the start screen. */
  readonly document: OpenedDocument | null;
  readonly view: BodyView | null;
  /** Opens the first file; the others are announced as not opened. */
  openFiles(files: File[]): Promise<boolean>;
  openHandle(handle: FileSystemFileHandle): Promise<boolean>;
  newDocument(format: 'docx' | 'odt'): boolean;
  relayout(): void;
}

export function createWriter(options: WriterOptions): Writer {
  const { root, core, texts } = options;
  const { t, locale } = texts;
  const doc = root.ownerDocument;
  let current: OpenedDocument | null = null;
  let view: BodyView | null = null;
  // An open that started later wins over one still reading its file.
  let ticket = 0;

  const host = doc.createElement('div');
  host.classList.add('orw-view');
  host.hidden = true;

  const start = createStartScreen(doc, t, {
    onNew: (format) => void newDocument(format),
    onOpen: () => start.input.click(),
  });
  root.dataset.state = 'start';
  root.append(start.element, host);

  const show = (opened: OpenedDocument) => {
    const previous = current;
    view?.destroy();
    current = opened;
    start.clearError();
    start.element.hidden = true;
    host.hidden = false;
    root.dataset.state = 'editing';
    root.dataset.format = opened.format;
    view = createBodyView({
      host,
      core,
      handle: opened.handle,
      locale,
      label: opened.name ?? t('editor.untitled'),
      overflowTitle: t('pages.overflow'),
    });
    view.render();
    host.scrollTop = 0;
    if (previous) core.callJson('doc.release', { handle: previous.handle });
  };

  const refuse = (e: unknown) => {
    const err = e instanceof OpenError ? e : new OpenError('session/damaged', String((e as Error)?.message ?? e));
    root.dataset.state = current ? 'editing' : 'start';
    start.showError(err.message, err.code);
  };

  async function openFiles(files: File[]): Promise<boolean> {
    if (files.length === 0) return false;
    const mine = ++ticket;
    const stateBefore = root.dataset.state;
    root.dataset.state = 'opening';
    if (files.length > 1) options.announce?.(t('announce.moreFiles', { n: files.length - 1 }));
    try {
      const opened = await openFile(core, locale, t, files[0]);
      if (mine !== ticket) {
        core.callJson('doc.release', { handle: opened.handle });
        return false;
      }
      show(opened);
      return true;
    } catch (e) {
      if (mine === ticket) {
        refuse(e);
        if (stateBefore === 'editing') root.dataset.state = 'editing';
      }
      return false;
    }
  }

  async function openHandle(handle: FileSystemFileHandle): Promise<boolean> {
    let file: File;
    try {
      file = await handle.getFile();
    } catch {
      refuse(new OpenError('session/read', t('open.error.read', { name: handle.name || t('doc.untitled') })));
      return false;
    }
    return openFiles([file]);
  }

  function newDocument(format: 'docx' | 'odt'): boolean {
    ++ticket;
    try {
      show(blankDocument(core, locale, format));
      return true;
    } catch (e) {
      refuse(e);
      return false;
    }
  }

  // Drops anywhere on the start screen open the file; the hidden input stays the way to choose one
  // while a document is open.
  createIntake({
    input: start.input,
    zone: start.zone,
    dropTarget: start.element,
    onFiles: (files) => void openFiles(files),
  });

  return {
    start,
    get document() {
      return current;
    },
    get view() {
      return view;
    },
    openFiles,
    openHandle,
    newDocument,
    relayout: () => view?.relayout(),
  };
}
