// The boot sequence of the desktop host's page: runs once before any page script, and only when
// the host has described itself. It lets the page lockdown accept a JSON replacer, removes the
// offline service, installs the launch queue over the host's messages and takes over the About
// box's update button.
import { createLaunchQueue, isMessageSource } from './launch';
import { installAboutUpdates } from './updates';

export interface NativeInfo {
  platform: string;
  version: string;
  shell: string;
  channel: 'site' | 'store';
}

export interface BootResult {
  native: boolean;
  steps: string[];
}

export function readNativeInfo(global: Record<string, unknown>): NativeInfo | null {
  const info = global.__oruNativeInfo as Record<string, unknown> | null | undefined;
  if (!info || typeof info !== 'object' || info.native !== true) return null;
  return {
    platform: String(info.platform),
    version: String(info.version),
    shell: String(info.shell),
    channel: info.channel === 'site' ? 'site' : 'store',
  };
}

// The host's message object: WebView2's `chrome.webview`, or the GTK shell's `__oruShell.webview`.
function messageObject(global: Record<string, unknown>): unknown {
  const chrome = global.chrome as { webview?: unknown } | undefined;
  if (chrome && typeof chrome === 'object' && isMessageSource(chrome.webview)) return chrome.webview;
  const shell = global.__oruShell as { webview?: unknown } | undefined;
  return shell && typeof shell === 'object' ? shell.webview : undefined;
}

interface Registrations {
  getRegistrations?: () => Promise<Array<{ unregister(): Promise<unknown> }>>;
}

function callGetter(get: () => unknown, on: object): Registrations | null {
  try {
    return (get.call(on) as Registrations | null) ?? null;
  } catch {
    return null;
  }
}

function removeServiceWorker(global: Record<string, unknown>): boolean {
  const navigator = global.navigator as object | undefined;
  if (!navigator) return false;
  const proto = Object.getPrototypeOf(navigator) as object | null;
  const desc = proto ? Object.getOwnPropertyDescriptor(proto, 'serviceWorker') : undefined;
  if (!proto || !desc || typeof desc.get !== 'function') return false;
  const container = callGetter(desc.get, navigator);
  if (container && typeof container.getRegistrations === 'function') {
    try {
      container
        .getRegistrations()
        .then((regs) => {
          for (const r of regs) {
            try {
              Promise.resolve(r.unregister()).catch(() => {});
            } catch {
              // ignored: the registration stays until the next start
            }
          }
        })
        .catch(() => {});
    } catch {
      // ignored
    }
  }
  if (!desc.configurable) return false;
  delete (proto as Record<string, unknown>).serviceWorker;
  return true;
}

export function boot(globalObject: typeof globalThis): BootResult {
  const global = globalObject as unknown as Record<string, unknown>;
  const info = readNativeInfo(global);
  if (!info) return { native: false, steps: [] };
  const steps: string[] = [];

  if (!Object.prototype.hasOwnProperty.call(global, '__fwSanity')) {
    Object.defineProperty(global, '__fwSanity', {
      value: Object.freeze({ allowJsonReplacer: true }),
      writable: false,
      configurable: false,
      enumerable: false,
    });
    steps.push('fwSanity:allowJsonReplacer');
  }

  if (removeServiceWorker(global)) steps.push('serviceWorker:removed');

  const source = messageObject(global);
  if (isMessageSource(source)) {
    Object.defineProperty(global, 'launchQueue', {
      value: createLaunchQueue(source),
      writable: false,
      configurable: false,
      enumerable: true,
    });
    steps.push('launchQueue:native');
  }

  const target = globalObject as unknown as EventTarget;
  if (typeof target.addEventListener === 'function') {
    installAboutUpdates(target, () => ({
      document: global.document as Document | undefined,
      bridge: global.__oruShell,
      channel: info.channel,
    }));
    steps.push('about:updates');
  }

  return { native: true, steps };
}
