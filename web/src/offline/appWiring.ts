// The browser edition's install, update and launch wiring, called once at start: an install button
// shown while the browser offers installation, an update banner while a new version waits (its
// apply button first flushes the recovery journal, then activates the new version, which reloads
// the page), a note that the page works offline once the offline worker controls it, and the launch
// queue's consumer (the first file opens in the editor, the others go to the "more files" notice).
// Inside the native host there is no service worker: the update handle is "unsupported" and none of
// these controls ever shows.
import { install as installPrompt, launchQueue, type PromptAnswer } from './installPrompt';
import { create as createUpdates, defaultWorkerUrl, type UpdateHandle, type UpdateOptions } from './swUpdate';

export interface OfflineWiringOptions {
  /** The window: its install events, navigator, launch queue and location. */
  win: EventTarget & { navigator?: Navigator; location?: { reload(): void }; launchQueue?: unknown };
  doc: Document;
  /** Where the controls are added. */
  mount: Element;
  /** Texts by message key ("pwa.install", ...). */
  t: (key: string) => string;
  swUrl?: string;
  registration?: RegistrationOptions;
  /** Writes the recovery journal out before the page reloads into the new version. */
  flushJournal?: () => unknown;
  /** The first launched file, with its handle so that it can be saved back. */
  openFile?: (handle: FileSystemFileHandle) => unknown;
  /** The further launched files. */
  moreFiles?: (handles: FileSystemFileHandle[]) => unknown;
}

export interface OfflineWiring {
  readonly updates: UpdateHandle;
  readonly launchSupported: boolean;
  /** The install button's click, for callers that offer installation elsewhere too. */
  promptInstall(): Promise<PromptAnswer>;
  /** The banner's apply button: false when the journal could not be flushed or nothing waits. */
  applyUpdate(): Promise<boolean>;
  dispose(): void;
}

function button(doc: Document, id: string, text: string): HTMLButtonElement {
  const b = doc.createElement('button');
  b.type = 'button';
  b.id = id;
  b.textContent = text;
  return b;
}

export async function wireOffline(options: OfflineWiringOptions): Promise<OfflineWiring> {
  const { win, doc, t } = options;
  const bar = doc.createElement('div');
  bar.id = 'app-pwa';

  const installButton = button(doc, 'app-install', t('pwa.install'));
  installButton.hidden = true;

  const offlineNote = doc.createElement('span');
  offlineNote.id = 'app-offline';
  offlineNote.textContent = t('pwa.offline');
  offlineNote.hidden = true;

  const banner = doc.createElement('div');
  banner.id = 'app-update';
  banner.setAttribute('role', 'status');
  banner.hidden = true;
  const bannerText = doc.createElement('span');
  bannerText.textContent = t('pwa.updateReady');
  const applyButton = button(doc, 'app-update-apply', t('pwa.update'));
  const laterButton = button(doc, 'app-update-later', t('pwa.later'));
  banner.append(bannerText, applyButton, laterButton);

  bar.append(installButton, banner, offlineNote);
  options.mount.append(bar);

  const prompt = installPrompt(
    win,
    () => {
      installButton.hidden = false;
    },
    () => {
      installButton.hidden = true;
    },
  );
  async function promptInstall(): Promise<PromptAnswer> {
    installButton.hidden = true;
    return prompt.prompt();
  }

  const updateOptions: UpdateOptions = {
    win: win as UpdateOptions['win'],
    registration: options.registration,
    onUpdateReady: () => {
      banner.hidden = false;
    },
    onControlled: () => {
      offlineNote.hidden = false;
    },
  };
  const updates = await createUpdates(options.swUrl ?? defaultWorkerUrl(doc), updateOptions);

  let applying = false;
  async function applyUpdate(): Promise<boolean> {
    if (applying) return false;
    applying = true;
    applyButton.disabled = true;
    try {
      try {
        await options.flushJournal?.();
      } catch {
        // Reloading now would lose what the journal still holds: the banner stays for another try.
        return false;
      }
      const applied = await updates.applyUpdate();
      if (!applied) banner.hidden = true; // nothing waits any more
      return applied;
    } finally {
      applying = false;
      applyButton.disabled = false;
    }
  }

  const onInstallClick = () => void promptInstall();
  const onApplyClick = () => void applyUpdate();
  const onLaterClick = () => {
    banner.hidden = true;
  };
  installButton.addEventListener('click', onInstallClick);
  applyButton.addEventListener('click', onApplyClick);
  laterButton.addEventListener('click', onLaterClick);

  let launch: { supported: boolean; dispose?: () => void } = { supported: false };
  if (options.openFile) {
    const { openFile, moreFiles } = options;
    launch = launchQueue(win, (files: FileSystemFileHandle[]) => {
      const [first, ...rest] = files;
      void openFile(first);
      if (rest.length > 0) void moreFiles?.(rest);
    });
  }

  return {
    updates,
    launchSupported: launch.supported,
    promptInstall,
    applyUpdate,
    dispose() {
      prompt.dispose();
      updates.dispose();
      launch.dispose?.();
      installButton.removeEventListener('click', onInstallClick);
      applyButton.removeEventListener('click', onApplyClick);
      laterButton.removeEventListener('click', onLaterClick);
      bar.remove();
    },
  };
}
