// Taking files from the user: the hidden file input (the picker) and drops on the drop target.
// A drag counts only when it carries files; the drag-over state follows a counter of enter and
// leave events so that moving across child elements does not clear it.

export interface Item {
  file?: File;
  handle: FileSystemFileHandle | null;
}

export type Source = 'picker' | 'drop';

export interface IntakeOptions {
  input: HTMLInputElement;
  onFiles: (files: File[], source: Source, items?: Item[]) => unknown;
  dropTarget?: EventTarget & Element;
  zone?: HTMLElement;
  dragoverAttribute?: string;
  dropHandles?: boolean;
}

export interface Intake {
  pick(): void;
  focus(): void;
  dispose(): void;
}

type HandleItem = DataTransferItem & { getAsFileSystemHandle?: () => Promise<FileSystemHandle | null> };

function isFileHandle(h: unknown): h is FileSystemFileHandle {
  return !!h && (h as FileSystemHandle).kind === 'file' && typeof (h as FileSystemFileHandle).getFile === 'function';
}

/**
 * The items a drag carries, in its order: every file item with its file-system handle where the
 * platform gives one. Folders are left out; a handle that is not a file handle becomes null.
 */
export async function fromDataTransfer(data: DataTransfer | null | undefined): Promise<Item[]> {
  if (!data) return [];
  const items = data.items ? Array.from(data.items) : [];
  if (items.length === 0) return Array.from(data.files ?? []).map((file) => ({ file, handle: null }));
  // Everything is taken from the items before the first wait: the browser empties them after.
  const taken = items
    .filter((it) => it.kind === 'file')
    .map((it) => {
      const h = it as HandleItem;
      let handle: Promise<FileSystemHandle | null> = Promise.resolve(null);
      if (typeof h.getAsFileSystemHandle === 'function') {
        try {
          handle = h.getAsFileSystemHandle().catch(() => null);
        } catch {
          handle = Promise.resolve(null);
        }
      }
      return { file: it.getAsFile(), handle };
    });
  const out: Item[] = [];
  for (const t of taken) {
    const handle = await t.handle;
    if (handle && handle.kind === 'directory') continue;
    if (!t.file) continue;
    out.push({ file: t.file, handle: isFileHandle(handle) ? handle : null });
  }
  return out;
}

function carriesFiles(e: DragEvent): boolean {
  const types = e.dataTransfer?.types;
  return !!types && Array.from(types).includes('Files');
}

export function createIntake(options: IntakeOptions): Intake {
  const { input, onFiles } = options;
  if (!input) throw new TypeError('fileIntake.create: input is required');
  if (typeof onFiles !== 'function') throw new TypeError('fileIntake.create: onFiles must be a function');
  const target = options.dropTarget;
  const zone = options.zone;
  const attr = options.dragoverAttribute ?? 'data-dragover';
  let depth = 0;
  let disposed = false;

  const mark = (on: boolean) => {
    for (const el of [zone, target]) el?.setAttribute(attr, on ? 'true' : 'false');
  };

  const onChange = () => {
    const files = Array.from(input.files ?? []);
    // Emptied so that choosing the same file again fires a change again.
    input.value = '';
    if (files.length === 0) return;
    if (options.dropHandles) onFiles(files, 'picker', files.map((file) => ({ file, handle: null })));
    else onFiles(files, 'picker');
  };

  const onEnter = (e: Event) => {
    if (!carriesFiles(e as DragEvent)) return;
    e.preventDefault();
    depth++;
    mark(true);
  };
  const onOver = (e: Event) => {
    const d = e as DragEvent;
    if (!carriesFiles(d)) return;
    e.preventDefault();
    if (d.dataTransfer) d.dataTransfer.dropEffect = 'copy';
  };
  const onLeave = (e: Event) => {
    if (!carriesFiles(e as DragEvent)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) mark(false);
  };
  const onDrop = (e: Event) => {
    const d = e as DragEvent;
    if (!carriesFiles(d)) return;
    e.preventDefault();
    depth = 0;
    mark(false);
    if (options.dropHandles) {
      void fromDataTransfer(d.dataTransfer).then((items) => {
        if (disposed || items.length === 0) return;
        onFiles(items.map((i) => i.file as File), 'drop', items);
      });
    } else {
      const files = Array.from(d.dataTransfer?.files ?? []);
      if (files.length > 0) onFiles(files, 'drop');
    }
  };
  const onZoneKey = (e: Event) => {
    const k = (e as KeyboardEvent).key;
    if (k !== 'Enter' && k !== ' ') return;
    e.preventDefault();
    input.click();
  };
  const onZoneClick = () => input.click();

  input.addEventListener('change', onChange);
  if (target) {
    target.addEventListener('dragenter', onEnter);
    target.addEventListener('dragover', onOver);
    target.addEventListener('dragleave', onLeave);
    target.addEventListener('drop', onDrop);
  }
  if (zone) {
    if (!zone.hasAttribute('tabindex')) zone.tabIndex = 0;
    zone.addEventListener('keydown', onZoneKey);
    zone.addEventListener('click', onZoneClick);
  }

  return Object.freeze({
    pick: () => input.click(),
    focus: () => zone?.focus(),
    dispose() {
      disposed = true;
      input.removeEventListener('change', onChange);
      if (target) {
        target.removeEventListener('dragenter', onEnter);
        target.removeEventListener('dragover', onOver);
        target.removeEventListener('dragleave', onLeave);
        target.removeEventListener('drop', onDrop);
      }
      if (zone) {
        zone.removeEventListener('keydown', onZoneKey);
        zone.removeEventListener('click', onZoneClick);
      }
      if (depth > 0) mark(false);
      depth = 0;
    },
  });
}
