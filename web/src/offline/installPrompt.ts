// "installPrompt": the browser's deferred install prompt and the launch queue through which the
// operating system hands the installed application the files it opens.

interface BeforeInstallPromptEvent extends Event {
  prompt(): Promise<unknown>;
  userChoice: Promise<{ outcome: string }>;
}

export type PromptAnswer = 'accepted' | 'dismissed' | 'unavailable';

export function install(win: unknown, onAvailable?: () => void, onInstalled?: () => void) {
  const target = win as EventTarget | null;
  if (!target || typeof (target as EventTarget).addEventListener !== 'function') {
    throw new TypeError('installPrompt.install: win must be an EventTarget');
  }
  let deferred: BeforeInstallPromptEvent | null = null;
  const onBefore = (event: Event) => {
    event.preventDefault(); // keep the prompt for our own button
    deferred = event as BeforeInstallPromptEvent;
    onAvailable?.();
  };
  const onDone = () => {
    deferred = null;
    onInstalled?.();
  };
  target.addEventListener('beforeinstallprompt', onBefore);
  target.addEventListener('appinstalled', onDone);
  return {
    get available() {
      return deferred !== null;
    },
    /** Shows the kept prompt once. */
    async prompt(): Promise<PromptAnswer> {
      const event = deferred;
      if (!event) return 'unavailable';
      deferred = null;
      try {
        await event.prompt();
        const choice = await event.userChoice;
        return choice?.outcome === 'accepted' ? 'accepted' : 'dismissed';
      } catch {
        return 'dismissed';
      }
    },
    dispose() {
      target.removeEventListener('beforeinstallprompt', onBefore);
      target.removeEventListener('appinstalled', onDone);
      deferred = null;
    },
  };
}

type LaunchParams = { files?: ReadonlyArray<unknown> };
type LaunchQueueLike = { setConsumer(consumer: (params: LaunchParams) => void): void };

export function launchQueue(win: unknown, onFiles: unknown): { supported: boolean; dispose?: () => void } {
  if (typeof onFiles !== 'function') throw new TypeError('installPrompt.launchQueue: onFiles must be a function');
  const queue = (win as { launchQueue?: LaunchQueueLike } | null)?.launchQueue;
  if (!queue || typeof queue.setConsumer !== 'function') return { supported: false };
  queue.setConsumer((params) => {
    const files = [...(params?.files ?? [])];
    if (files.length > 0) onFiles(files);
  });
  return { supported: true, dispose: () => queue.setConsumer(() => undefined) };
}
