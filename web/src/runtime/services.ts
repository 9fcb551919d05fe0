// The page's one shared set of runtime services, created by the main script after the lockdown:
// the environment flags, the console log, the module runtime, the worker builder and the
// document-ready scheduler. Parts of the application may still create their own module runtimes.
import { captureConsole, createConsoleLog, type ConsoleLog } from './consoleLog';
import { createDomReady, type DomReady } from './domReady';
import { ModuleRuntime } from './moduleRuntime';
import { makeCreateWorker, type WorkerOptions } from './workers';

export interface Env {
  readonly DEV: boolean;
  readonly LOG: boolean;
}

/** The shipped page's flags. */
export const SHIPPED_ENV: Env = Object.freeze({ DEV: false, LOG: true });

export interface Services {
  readonly ENV: Env;
  readonly log: ConsoleLog | false;
  readonly runtime: ModuleRuntime;
  readonly createWorker: (main: (context: unknown) => unknown, options?: WorkerOptions) => Worker;
  readonly domReady: DomReady;
}

export function createServices(options: { env?: Env; baseUrl: string; realm?: typeof globalThis }): Services {
  const ENV = options.env ?? SHIPPED_ENV;
  const realm = options.realm ?? globalThis;
  let log: ConsoleLog | false = false;
  if (ENV.LOG) {
    log = createConsoleLog(undefined, realm);
    captureConsole(realm, log, ENV);
  }
  const runtime = new ModuleRuntime();
  const createWorker = makeCreateWorker({ ENV, log, runtime, baseUrl: options.baseUrl });
  return Object.freeze({ ENV, log, runtime, createWorker, domReady: createDomReady(realm.document) });
}
