// The page's launch queue on top of the host's launch messages: each message {"oru":"launch/1"}
// with its attached file handles becomes one frozen launch-parameters object, handed to the
// consumer at once or kept until the page sets one.

export interface LaunchParams {
  readonly files: readonly unknown[];
}

export type LaunchConsumer = (params: LaunchParams) => void;

export interface LaunchQueue {
  setConsumer(consumer: LaunchConsumer): void;
}

interface MessageSource {
  addEventListener(type: 'message', listener: (event: unknown) => void): void;
}

export function isMessageSource(value: unknown): value is MessageSource {
  return (
    value !== null &&
    (typeof value === 'object' || typeof value === 'function') &&
    typeof (value as { addEventListener?: unknown }).addEventListener === 'function'
  );
}

// Builds the queue and listens to `source`. Returns the frozen object to expose as `launchQueue`.
export function createLaunchQueue(source: MessageSource): LaunchQueue {
  const pending: LaunchParams[] = [];
  let consumer: LaunchConsumer | null = null;

  source.addEventListener('message', (event: unknown) => {
    const e = event as { data?: unknown; additionalObjects?: unknown } | null;
    const data = e?.data as { oru?: unknown } | null | undefined;
    if (!data || typeof data !== 'object' || data.oru !== 'launch/1') return;
    const objects = e?.additionalObjects as ArrayLike<unknown> | null | undefined;
    if (!objects || typeof objects !== 'object' || !(objects.length > 0)) return;
    const params: LaunchParams = Object.freeze({ files: Object.freeze(Array.from(objects)) });
    if (consumer) consumer(params);
    else pending.push(params);
  });

  return Object.freeze({
    setConsumer(next: LaunchConsumer): void {
      if (typeof next !== 'function') {
        throw new TypeError('launchQueue.setConsumer: the consumer must be a function');
      }
      consumer = next;
      while (pending.length > 0) next(pending.shift() as LaunchParams);
    },
  });
}
