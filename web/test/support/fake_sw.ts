// Stand-ins for the browser's service-worker objects (container, registration, workers), enough
// for the update flow: tests move them through their states by hand.
export class FakeWorker extends EventTarget {
  posted: unknown[] = [];
  answer: ((message: { type: string }, ports: MessagePort[]) => void) | null = null;
  constructor(public state: string) {
    super();
  }
  postMessage(message: { type: string }, ports: MessagePort[] = []) {
    this.posted.push(message);
    this.answer?.(message, ports);
  }
  become(state: string) {
    this.state = state;
    this.dispatchEvent(new Event('statechange'));
  }
}

export class FakeRegistration extends EventTarget {
  installing: FakeWorker | null = null;
  waiting: FakeWorker | null = null;
  active: FakeWorker | null = null;
  scope = 'https://app.example/';
  updates = 0;
  onUpdate: () => void = () => undefined;
  async update() {
    this.updates++;
    this.onUpdate();
  }
  async unregister() {
    return true;
  }
}

export class FakeContainer extends EventTarget {
  controller: FakeWorker | null = null;
  registered: Array<[string, unknown]> = [];
  constructor(public reg: FakeRegistration, public refuse = false) {
    super();
  }
  async register(url: string, options: unknown) {
    if (this.refuse) throw new Error('SecurityError');
    this.registered.push([url, options]);
    return this.reg;
  }
  async getRegistrations() {
    return [this.reg];
  }
  get ready() {
    return Promise.resolve(this.reg);
  }
}

export function setup(options: { controlled?: boolean; waiting?: boolean; refuse?: boolean; onLine?: boolean } = {}) {
  const reg = new FakeRegistration();
  reg.active = new FakeWorker('activated');
  if (options.waiting) reg.waiting = new FakeWorker('installed');
  const container = new FakeContainer(reg, options.refuse);
  if (options.controlled) container.controller = reg.active;
  let reloads = 0;
  const win = {
    navigator: { serviceWorker: container, onLine: options.onLine ?? true } as unknown as Navigator,
    location: { reload: () => void reloads++ },
  };
  return { reg, container, win, reloads: () => reloads };
}
