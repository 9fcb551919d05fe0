// The module runtime: named, versioned module definitions, resolved by name with their dependencies
// into cached instances. The class is self-contained (its helpers are static members) because the
// worker builder ships its source text into workers, where it must run on its own.

export interface ModuleDefinition {
  name: string;
  version?: string;
  type?: string;
  dependencies?: string[];
  deps?: ModuleDefinition[];
  // Factories take the resolved dependencies in order; their shapes are the modules' own.
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  factory: (...deps: any[]) => any;
}

export interface RegisteredModule {
  readonly name: string;
  readonly version: string;
  readonly type?: string;
  readonly dependencies: readonly string[];
  readonly factory: ModuleDefinition['factory'];
}

export interface ResolveOptions {
  version?: string;
  isolation?: boolean;
  instances?: Map<string, unknown>;
}

export interface ModuleFilter {
  name?: string;
  version?: string;
  type?: string;
}

export interface ModuleSnapshot {
  name: string;
  version: string;
  type: string | null;
  dependencies: readonly string[];
  latest: boolean;
  instantiated: boolean;
}

interface Entry {
  versions: Map<string, RegisteredModule>;
  latest: string;
}

export class ModuleRuntime {
  static SEMVER_RE = /^(?:0|[1-9]\d*)\.(?:0|[1-9]\d*)\.(?:0|[1-9]\d*)(?:-[0-9A-Za-z_.-]+)?(?:\+[0-9A-Za-z_.-]+)?$/;
  static TYPE_RE = /^(?:fw|sd|sde|sdc|lib|app)\.[a-z][A-Za-z0-9_.]*$/;
  static DEFAULT_VERSION = '0.0.0';
  static NEVER_SWAP: readonly string[] = ['signal'];

  /** "name@version" or "name"; a leading "@" (a scope) is part of the name. */
  static parseId(id: string): { name: string; version?: string } {
    const at = id.lastIndexOf('@');
    return at > 0 ? { name: id.slice(0, at), version: id.slice(at + 1) } : { name: id };
  }

  static compareIdentifiers(a: string, b: string): number {
    const numA = /^\d+$/.test(a);
    const numB = /^\d+$/.test(b);
    if (numA && numB) {
      const x = a.replace(/^0+(?=\d)/, '');
      const y = b.replace(/^0+(?=\d)/, '');
      if (x.length !== y.length) return x.length < y.length ? -1 : 1;
      return x < y ? -1 : x > y ? 1 : 0;
    }
    if (numA) return -1;
    if (numB) return 1;
    return a < b ? -1 : a > b ? 1 : 0;
  }

  /** Semantic version order: numbers, then a release above its pre-releases, then pre-release identifiers. */
  static compareVersions(a: string, b: string): number {
    const split = (v: string) => {
      const core = v.split('+')[0];
      const dash = core.indexOf('-');
      const main = dash < 0 ? core : core.slice(0, dash);
      const nums = main.split('.').map((n) => (/^\d+$/.test(n) ? Number(n) : 0));
      return { nums: [nums[0] ?? 0, nums[1] ?? 0, nums[2] ?? 0], pre: dash < 0 ? null : core.slice(dash + 1) };
    };
    const x = split(a);
    const y = split(b);
    for (let i = 0; i < 3; i++) if (x.nums[i] !== y.nums[i]) return x.nums[i] < y.nums[i] ? -1 : 1;
    if (x.pre === null || y.pre === null) return x.pre === y.pre ? 0 : x.pre === null ? 1 : -1;
    if (x.pre === y.pre) return 0;
    const p = x.pre.split('.');
    const q = y.pre.split('.');
    for (let i = 0; i < Math.max(p.length, q.length); i++) {
      if (i >= p.length) return -1;
      if (i >= q.length) return 1;
      const c = ModuleRuntime.compareIdentifiers(p[i], q[i]);
      if (c !== 0) return c;
    }
    return 0;
  }

  static matches(def: RegisteredModule, filter: ModuleFilter | undefined): boolean {
    if (!filter) return true;
    if (filter.name !== undefined && def.name !== filter.name) return false;
    if (filter.version !== undefined && def.version !== filter.version) return false;
    if (filter.type !== undefined) {
      if (def.type === undefined) return false;
      if (filter.type.endsWith('.') ? !def.type.startsWith(filter.type) : def.type !== filter.type) return false;
    }
    return true;
  }

  static quote(text: string): string {
    return `'${String(text).replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
  }

  #modules = new Map<string, Entry>();
  #cache = new Map<string, Map<string, unknown>>();

  register(def: ModuleDefinition): this {
    if (!def || typeof def !== 'object' || typeof def.name !== 'string' || def.name === '' || typeof def.factory !== 'function') {
      throw new Error('Invalid module definition');
    }
    if (def.dependencies !== undefined && (!Array.isArray(def.dependencies) || def.dependencies.some((d) => typeof d !== 'string'))) {
      throw new Error('Invalid module definition');
    }
    const version = def.version ?? ModuleRuntime.DEFAULT_VERSION;
    if (typeof version !== 'string' || !ModuleRuntime.SEMVER_RE.test(version)) {
      throw new Error(`Invalid version "${version}" for module "${def.name}"`);
    }
    if (def.type !== undefined && def.type !== null && (typeof def.type !== 'string' || !ModuleRuntime.TYPE_RE.test(def.type))) {
      throw new Error(`Invalid type "${def.type}" for module "${def.name}"`);
    }
    const record: RegisteredModule = Object.freeze({
      name: def.name,
      version,
      ...(def.type != null ? { type: def.type } : {}),
      dependencies: Object.freeze([...(def.dependencies ?? [])]),
      factory: def.factory,
    });
    let entry = this.#modules.get(def.name);
    if (!entry) {
      entry = { versions: new Map(), latest: version };
      this.#modules.set(def.name, entry);
    }
    entry.versions.set(version, record);
    if (ModuleRuntime.compareVersions(version, entry.latest) >= 0) entry.latest = version;
    return this;
  }

  registerAll(defs: ModuleDefinition[]): this {
    for (const def of defs) this.register(def);
    return this;
  }

  registerDeep(def: ModuleDefinition, seen: Set<string> = new Set()): this {
    if (!def || typeof def !== 'object') throw new Error('Invalid module definition');
    if (seen.has(def.name)) return this;
    seen.add(def.name);
    for (const dep of def.deps ?? []) this.registerDeep(dep, seen);
    if (!this.has(def.name, def.version ?? ModuleRuntime.DEFAULT_VERSION)) this.register(def);
    return this;
  }

  registerAllDeep(defs: ModuleDefinition[]): this {
    const seen = new Set<string>();
    for (const def of defs) this.registerDeep(def, seen);
    return this;
  }

  unregister(id: string, version?: string): boolean {
    const parsed = ModuleRuntime.parseId(id);
    const v = version ?? parsed.version;
    const entry = this.#modules.get(parsed.name);
    if (!entry) return false;
    if (v === undefined) return this.#modules.delete(parsed.name);
    if (!entry.versions.delete(v)) return false;
    if (entry.versions.size === 0) this.#modules.delete(parsed.name);
    else if (entry.latest === v) {
      entry.latest = [...entry.versions.keys()].reduce((a, b) => (ModuleRuntime.compareVersions(b, a) >= 0 ? b : a));
    }
    return true;
  }

  has(name: string, version?: string): boolean {
    const parsed = ModuleRuntime.parseId(name);
    const v = version ?? parsed.version;
    const entry = this.#modules.get(parsed.name);
    return !!entry && (v === undefined || entry.versions.has(v));
  }

  #find(id: string, optionVersion?: string): RegisteredModule {
    const { name, version } = ModuleRuntime.parseId(id);
    const wanted = version ?? optionVersion;
    const entry = this.#modules.get(name);
    const def = entry?.versions.get(wanted ?? entry.latest);
    if (!def) throw new Error(wanted === undefined ? `Module not found: ${name}` : `Module not found: ${name}@${wanted}`);
    return def;
  }

  resolve(id: string, options: ResolveOptions = {}, resolving: string[] = []): unknown {
    const def = this.#find(id, options.version);
    const key = `${def.name}@${def.version}`;
    if (!options.isolation) {
      if (options.instances?.has(key)) return options.instances.get(key);
      if (!options.instances && this.#cache.get(def.name)?.has(def.version)) return this.#cache.get(def.name)!.get(def.version);
    }
    // A cycle would recurse without end: refuse it with the path that closes it.
    if (resolving.includes(key)) throw new Error(`Module dependency cycle: ${[...resolving, key].join(' -> ')}`);
    // The version option picks the asked module only; dependencies name their own versions.
    const depOptions: ResolveOptions = { isolation: options.isolation, instances: options.instances };
    const deps = def.dependencies.map((dep) => this.resolve(dep, depOptions, [...resolving, key]));
    const instance = def.factory.apply({}, deps);
    if (!options.isolation) {
      if (options.instances) options.instances.set(key, instance);
      else {
        if (!this.#cache.has(def.name)) this.#cache.set(def.name, new Map());
        this.#cache.get(def.name)!.set(def.version, instance);
      }
    }
    return instance;
  }

  resolveAll(ids: string[], options: ResolveOptions = {}): Record<string, unknown> {
    const out: Record<string, unknown> = {};
    for (const id of ids) out[id] = this.resolve(id, options);
    return out;
  }

  #all(): RegisteredModule[] {
    const out: RegisteredModule[] = [];
    for (const entry of this.#modules.values()) out.push(...entry.versions.values());
    return out;
  }

  list(filter?: ModuleFilter): readonly RegisteredModule[] {
    return Object.freeze(this.#all().filter((d) => ModuleRuntime.matches(d, filter)).map((d) => Object.freeze({ ...d })));
  }

  snapshot(filter?: ModuleFilter): readonly ModuleSnapshot[] {
    return Object.freeze(
      this.#all()
        .filter((d) => ModuleRuntime.matches(d, filter))
        .map((d) => Object.freeze({
          name: d.name,
          version: d.version,
          type: d.type ?? null,
          dependencies: d.dependencies,
          latest: this.#modules.get(d.name)?.latest === d.version,
          instantiated: !!this.#cache.get(d.name)?.has(d.version),
        })),
    );
  }

  #keyOf(dep: string): string {
    const { name, version } = ModuleRuntime.parseId(dep);
    return `${name}@${version ?? this.#modules.get(name)?.latest ?? ModuleRuntime.DEFAULT_VERSION}`;
  }

  invalidate(id: string, options: { cascade?: boolean } = {}): { invalidated: readonly string[]; state: Record<string, unknown> } {
    const { name, version } = ModuleRuntime.parseId(id);
    const targets = new Set<string>();
    if (version !== undefined) targets.add(`${name}@${version}`);
    else for (const v of this.#modules.get(name)?.versions.keys() ?? []) targets.add(`${name}@${v}`);
    if (version === undefined && targets.size === 0) for (const v of this.#cache.get(name)?.keys() ?? []) targets.add(`${name}@${v}`);
    if (options.cascade) {
      for (let grew = true; grew;) {
        grew = false;
        for (const def of this.#all()) {
          const key = `${def.name}@${def.version}`;
          if (!targets.has(key) && def.dependencies.some((d) => targets.has(this.#keyOf(d)))) {
            targets.add(key);
            grew = true;
          }
        }
      }
    }
    for (const key of targets) {
      const target = ModuleRuntime.parseId(key).name;
      if (ModuleRuntime.NEVER_SWAP.includes(target)) {
        throw new Error(`Module "${target}" is in the never-swap set and cannot be invalidated`);
      }
    }
    const state: Record<string, unknown> = {};
    for (const key of targets) {
      const { name: n, version: v } = ModuleRuntime.parseId(key);
      const versions = this.#cache.get(n);
      if (!versions || !versions.has(v!)) continue;
      const instance = versions.get(v!) as { dehydrate?: () => unknown } | null;
      if (instance && typeof instance.dehydrate === 'function') state[key] = instance.dehydrate();
      versions.delete(v!);
      if (versions.size === 0) this.#cache.delete(n);
    }
    return Object.freeze({ invalidated: Object.freeze([...targets]), state });
  }

  /** Source text of the given modules and their dependencies, dependencies first, for a worker. */
  serialize(ids: string[]): { list: string; content: string } {
    const order: RegisteredModule[] = [];
    const seen = new Set<string>();
    const visit = (id: string, path: string[]) => {
      const def = this.#find(id);
      const key = `${def.name}@${def.version}`;
      if (seen.has(key)) return;
      if (path.includes(key)) throw new Error(`Module dependency cycle: ${[...path, key].join(' -> ')}`);
      for (const dep of def.dependencies) visit(dep, [...path, key]);
      seen.add(key);
      order.push(def);
    };
    for (const id of ids) visit(id, []);
    const q = ModuleRuntime.quote;
    const literal = (def: RegisteredModule) => {
      const src = def.factory.toString();
      // A method written in shorthand ("factory() {...}") is not an expression on its own.
      const method = /^(?:async\s*)?\*?\s*([A-Za-z_$][\w$]*)\s*\(/.exec(src);
      const isExpression = /^(?:async\s+)?function\b|^(?:async\s*)?(?:\([^)]*\)|[A-Za-z_$][\w$]*)\s*=>|^class\b/.test(src);
      const factory = !isExpression && method ? `({ ${src} })[${q(method[1])}]` : `(${src})`;
      const deps = def.dependencies.map((d) => q(this.#keyOf(d))).join(', ');
      const type = def.type !== undefined ? `, type: ${q(def.type)}` : '';
      return `{ name: ${q(def.name)}, version: ${q(def.version)}${type}, dependencies: [${deps}], factory: ${factory} }`;
    };
    return {
      list: `[${order.map((d) => q(`${d.name}@${d.version}`)).join(', ')}]`,
      content: `[${order.map(literal).join(',\n')}]`,
    };
  }
}
