// The document-ready scheduler: runs functions once the document is interactive ("loaded") or
// complete, at once when that state is already reached. A function that throws is swallowed so
// that one late task cannot stop the others.
type Task = { fn: (...args: unknown[]) => unknown; args: unknown[] };

export interface DomReady {
  loaded(fn: unknown, args?: unknown[]): void;
  complete(fn: unknown, args?: unknown[]): void;
}

export function createDomReady(doc: Document = document): DomReady {
  const waiting: Record<'loaded' | 'complete', Task[]> = { loaded: [], complete: [] };
  const reached = (stage: 'loaded' | 'complete') =>
    stage === 'loaded' ? doc.readyState !== 'loading' : doc.readyState === 'complete';
  const run = (task: Task) => {
    try {
      task.fn(...task.args);
    } catch {
      // swallowed by design
    }
  };
  const flush = () => {
    for (const stage of ['loaded', 'complete'] as const) {
      if (!reached(stage)) continue;
      const tasks = waiting[stage];
      waiting[stage] = [];
      tasks.forEach(run);
    }
  };
  doc.addEventListener('readystatechange', flush);
  const schedule = (stage: 'loaded' | 'complete') => (fn: unknown, args?: unknown[]) => {
    if (typeof fn !== 'function') return;
    const task = { fn: fn as Task['fn'], args: Array.isArray(args) ? args : [] };
    if (reached(stage)) run(task);
    else waiting[stage].push(task);
  };
  return { loaded: schedule('loaded'), complete: schedule('complete') };
}
