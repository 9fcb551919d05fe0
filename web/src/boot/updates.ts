// The About box's "check for updates" button in the desktop host: it asks the host through the
// command oru_check_update and shows the outcome in the status paragraph, in English or French.

type Messages = Record<string, string>;

const EN: Messages = {
  checking: 'Checking…',
  current: 'You have the latest version ({version}).',
  declined: 'Version {version} is available. Click again to install it.',
  installFailed: 'The update could not be installed.',
  failed: 'Could not check for updates: you seem to be offline, or the site does not answer.',
  busy: 'A check is already running.',
  store: 'This app is updated by the app store it was installed from.',
  unavailable: 'This app cannot check for updates.',
};

const FR: Messages = {
  checking: 'Recherche en cours…',
  current: 'Vous avez la dernière version ({version}).',
  declined: 'La version {version} est disponible. Cliquez de nouveau pour l’installer.',
  installFailed: 'La mise à jour n’a pas pu être installée.',
  failed: 'Impossible de vérifier : vous semblez hors ligne, ou le site ne répond pas.',
  busy: 'Une recherche est déjà en cours.',
  store: 'Cette application est mise à jour par la boutique d’applications qui l’a installée.',
  unavailable: 'Cette application ne peut pas rechercher de mise à jour.',
};

export const CHECK_BUTTON_ID = 'app-about-check';
export const STATUS_ID = 'app-about-status';

// The message for an outcome key; a key the table lacks gives the "failed" message.
export function updateMessage(lang: string | null | undefined, key: string, version?: unknown): string {
  const table = /^fr(?![a-z0-9])/i.test(lang ?? '') ? FR : EN;
  const text = Object.prototype.hasOwnProperty.call(table, key) ? table[key] : table.failed;
  return text.replace('{version}', version === undefined || version === null ? '' : String(version));
}

export interface Invoker {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

interface Env {
  document?: Document;
  bridge: unknown;
  channel: string;
}

function hasInvoke(value: unknown): value is Invoker {
  return (
    value !== null &&
    (typeof value === 'object' || typeof value === 'function') &&
    typeof (value as { invoke?: unknown }).invoke === 'function'
  );
}

// One check started by the button; settles when the status shows the outcome.
export async function aboutCheck(button: Element, env: Env): Promise<void> {
  const doc = env.document;
  const status = typeof doc?.getElementById === 'function' ? doc.getElementById(STATUS_ID) : null;
  const lang = doc?.documentElement?.getAttribute?.('lang') ?? null;
  const say = (key: string, version?: unknown) => {
    if (status) status.textContent = updateMessage(lang, key, version);
  };
  if (env.channel !== 'site') {
    say('store');
    return;
  }
  if (!hasInvoke(env.bridge)) {
    say('unavailable');
    return;
  }
  const control = button as Element & { disabled?: boolean };
  control.disabled = true;
  say('checking');
  try {
    const answer = (await env.bridge.invoke('oru_check_update', {})) as { outcome?: unknown; version?: unknown } | null;
    if (answer && typeof answer.outcome === 'string') say(answer.outcome, answer.version);
    else say('failed');
  } catch {
    say('failed');
  } finally {
    control.disabled = false;
  }
}

// Takes over clicks on the button (capture phase, before the page's own handler); a click while
// a check runs is swallowed.
export function installAboutUpdates(global: EventTarget, env: () => Env): void {
  let running = false;
  global.addEventListener(
    'click',
    (event: Event) => {
      const target = event.target as { closest?: (selector: string) => Element | null } | null;
      const button = target && typeof target.closest === 'function' ? target.closest(`#${CHECK_BUTTON_ID}`) : null;
      if (!button) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (running) return;
      running = true;
      aboutCheck(button, env()).finally(() => {
        running = false;
      });
    },
    true,
  );
}
