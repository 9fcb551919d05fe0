// The start screen: what a writer shows while no document is open. New DOCX or ODT, open a file
// through the hidden file input, or drop one anywhere on the screen; a file that could not be
// opened is reported here, and the screen stays as it was.
import type { Translate } from './texts';

/** What the hidden input takes: the four formats, several files at once. */
export const ACCEPT = '.docx,.odt,.md,.markdown,.txt';

export interface StartCallbacks {
  onNew(format: 'docx' | 'odt'): void;
  onOpen(): void;
}

export interface StartScreen {
  readonly element: HTMLElement;
  readonly input: HTMLInputElement;
  readonly zone: HTMLElement;
  readonly openButton: HTMLButtonElement;
  readonly overlay: HTMLElement;
  /** Shows why a file was not opened, with its code under Details and a way to try another. */
  showError(message: string, code: string): void;
  clearError(): void;
}

function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, cls?: string, text?: string): HTMLElementTagNameMap[K] {
  const e = doc.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

export function createStartScreen(doc: Document, t: Translate, callbacks: StartCallbacks): StartScreen {
  const element = el(doc, 'section', 'orw-start');
  element.setAttribute('aria-labelledby', 'orw-start-title');
  const main = el(doc, 'div', 'orw-start-main');
  const title = el(doc, 'h1', 'orw-start-title', t('start.title'));
  title.id = 'orw-start-title';

  const row = el(doc, 'div', 'orw-start-new-row');
  for (const [format, key] of [['docx', 'start.newDocx'], ['odt', 'start.newOdt']] as const) {
    const b = el(doc, 'button', 'orw-start-new orw-primary', t(key));
    b.type = 'button';
    b.dataset.new = format;
    b.addEventListener('click', () => callbacks.onNew(format));
    row.append(b);
  }
  const openButton = el(doc, 'button', 'orw-start-open', t('start.open'));
  openButton.type = 'button';
  openButton.dataset.action = 'open';
  openButton.addEventListener('click', () => callbacks.onOpen());
  row.append(openButton);

  const error = el(doc, 'div', 'orw-start-error');
  error.setAttribute('role', 'alert');
  error.hidden = true;

  const zone = el(doc, 'div', 'orw-dropzone');
  zone.tabIndex = 0;
  zone.setAttribute('role', 'button');
  const privacy = el(doc, 'p', 'orw-dropzone-private', t('start.private'));
  privacy.id = 'orw-dropzone-private';
  zone.setAttribute('aria-describedby', privacy.id);
  zone.append(el(doc, 'p', 'orw-dropzone-text', t('start.drop')), el(doc, 'p', 'orw-dropzone-kinds', t('start.kinds')), privacy);

  main.append(title, row, error, zone);

  const overlay = el(doc, 'div', 'orw-drop-overlay', t('start.dropHere'));
  overlay.setAttribute('aria-hidden', 'true');

  const input = el(doc, 'input', 'orw-file-input');
  input.type = 'file';
  input.accept = ACCEPT;
  input.multiple = true;
  input.hidden = true;
  input.tabIndex = -1;

  element.append(main, overlay, input);

  return Object.freeze({
    element,
    input,
    zone,
    openButton,
    overlay,
    showError(message: string, code: string) {
      error.replaceChildren();
      const text = el(doc, 'p', 'orw-start-error-text', message);
      const details = el(doc, 'details', 'orw-start-error-details');
      details.append(el(doc, 'summary', undefined, t('notice.details')), el(doc, 'code', undefined, code));
      const retry = el(doc, 'button', 'orw-start-retry', t('notice.retry'));
      retry.type = 'button';
      retry.addEventListener('click', () => callbacks.onOpen());
      error.append(text, details, retry);
      error.hidden = false;
    },
    clearError() {
      error.replaceChildren();
      error.hidden = true;
    },
  });
}
