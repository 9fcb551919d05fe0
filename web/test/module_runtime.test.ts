import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { ModuleRuntime, type ModuleDefinition } from '../src/runtime/moduleRuntime';

const def = (name: string, version?: string, extra: Partial<ModuleDefinition> = {}): ModuleDefinition => ({
  name,
  ...(version ? { version } : {}),
  factory: (...deps: unknown[]) => ({ name, version, deps }),
  ...extra,
});

describe('versions', () => {
  test('order follows semantic versioning', () => {
    const ascending = [
      '0.0.1', '0.9.0', '1.0.0-1', '1.0.0-alpha', '1.0.0-alpha.1', '1.0.0-alpha.2', '1.0.0-alpha.10', '1.0.0-alpha.beta',
      '1.0.0-beta', '1.0.0', '1.0.1', '1.2.0', '1.10.0', '2.0.0',
    ];
    for (let i = 0; i < ascending.length; i++) {
      for (let j = 0; j < ascending.length; j++) {
        const expected = Math.sign(i - j);
        assert.equal(ModuleRuntime.compareVersions(ascending[i], ascending[j]), expected, `${ascending[i]} vs ${ascending[j]}`);
      }
    }
    assert.equal(ModuleRuntime.compareVersions('1.0.0+build.1', '1.0.0+build.2'), 0);
    assert.equal(ModuleRuntime.compareVersions('1.0.0-rc.01', '1.0.0-rc.1'), 0);
  });

  test('the latest is the greatest registered version', () => {
    const rt = new ModuleRuntime();
    rt.register(def('xml', '1.0.0')).register(def('xml', '0.9.0')).register(def('xml', '1.0.0-beta'));
    assert.deepEqual(rt.snapshot({ name: 'xml' }).filter((s) => s.latest).map((s) => s.version), ['1.0.0']);
    rt.register(def('xml', '1.1.0'));
    assert.equal((rt.resolve('xml') as { version: string }).version, '1.1.0');
  });

  test('registration refuses bad definitions, versions and types', () => {
    const rt = new ModuleRuntime();
    for (const bad of [null, {}, { name: '', factory: () => 1 }, { name: 'x' }, { name: 'x', factory: () => 1, dependencies: 'y' }]) {
      assert.throws(() => rt.register(bad as ModuleDefinition), { message: 'Invalid module definition' });
    }
    for (const v of ['01.0.0', '1.0', '1.0.0-', 'v1.0.0', '1.0.0-a b']) {
      assert.throws(() => rt.register(def('x', v)), { message: `Invalid version "${v}" for module "x"` });
    }
    for (const t of ['framework.x', 'fw.', 'fw.Dom', 'fw', 'fw.1x']) {
      assert.throws(() => rt.register(def('x', '1.0.0', { type: t })), { message: `Invalid type "${t}" for module "x"` });
    }
    rt.register(def('x', '1.0.0-rc.1+exp.sha.5114f85', { type: 'fw.dom.rendering' }));
    assert.equal(rt.has('x', '1.0.0-rc.1+exp.sha.5114f85'), true);
    assert.equal(rt.list()[0].version, '1.0.0-rc.1+exp.sha.5114f85');
  });

  test('a module without a version is 0.0.0', () => {
    const rt = new ModuleRuntime().register(def('x'));
    assert.equal(rt.has('x', '0.0.0'), true);
  });
});

describe('resolution', () => {
  test('dependencies are resolved in order and instances are cached unless isolated', () => {
    const rt = new ModuleRuntime();
    const calls: string[] = [];
    rt.register({ name: 'a', version: '1.0.0', factory: () => (calls.push('a'), { id: 'a' }) });
    rt.register({ name: 'b', version: '1.0.0', factory: () => (calls.push('b'), { id: 'b' }) });
    rt.register({
      name: 'c', version: '1.0.0', dependencies: ['b', 'a@1.0.0'],
      factory(this: unknown, b: unknown, a: unknown) {
        calls.push('c');
        return { b, a, self: this };
      },
    });
    const c1 = rt.resolve('c') as { a: { id: string }; b: { id: string }; self: unknown };
    assert.equal(c1.b.id, 'b');
    assert.equal(c1.a.id, 'a');
    assert.deepEqual(c1.self, {});
    assert.equal(rt.resolve('c'), c1);
    assert.deepEqual(calls, ['b', 'a', 'c']);
    const c2 = rt.resolve('c', { isolation: true }) as typeof c1;
    assert.notEqual(c2, c1);
    assert.notEqual(c2.a, c1.a);
    assert.deepEqual(calls, ['b', 'a', 'c', 'b', 'a', 'c']);
  });

  test('an instances map takes the place of the cache', () => {
    const rt = new ModuleRuntime().register(def('a', '1.0.0'));
    const instances = new Map<string, unknown>();
    const x = rt.resolve('a', { instances });
    assert.equal(instances.get('a@1.0.0'), x);
    assert.equal(rt.snapshot()[0].instantiated, false);
    assert.equal(rt.resolve('a', { instances }), x);
    assert.notEqual(rt.resolve('a'), x);
  });

  test('missing modules and versions are named in the error', () => {
    const rt = new ModuleRuntime().register(def('xml', '1.0.0'));
    assert.throws(() => rt.resolve('xml@9.9.9'), { message: 'Module not found: xml@9.9.9' });
    assert.throws(() => rt.resolve('xml', { version: '2.0.0' }), { message: 'Module not found: xml@2.0.0' });
    assert.throws(() => rt.resolve('zip'), { message: 'Module not found: zip' });
    rt.register(def('docx', '1.0.0', { dependencies: ['opc'] }));
    assert.throws(() => rt.resolve('docx'), { message: 'Module not found: opc' });
  });

  test('the version option picks the asked module, not its dependencies', () => {
    const rt = new ModuleRuntime().register(def('dep', '1.0.0')).register(def('top', '2.0.0', { dependencies: ['dep'] }));
    const top = rt.resolve('top', { version: '2.0.0' }) as { deps: Array<{ version: string }> };
    assert.equal(top.deps[0].version, '1.0.0');
  });

  test('a dependency cycle is refused with its path instead of overflowing the stack', () => {
    const rt = new ModuleRuntime()
      .register(def('a', '1.0.0', { dependencies: ['b'] }))
      .register(def('b', '1.0.0', { dependencies: ['c'] }))
      .register(def('c', '1.0.0', { dependencies: ['a'] }));
    assert.throws(() => rt.resolve('a'), { message: 'Module dependency cycle: a@1.0.0 -> b@1.0.0 -> c@1.0.0 -> a@1.0.0' });
    assert.throws(() => rt.serialize(['b']), /Module dependency cycle: b@1.0.0 -> c@1.0.0 -> a@1.0.0 -> b@1.0.0/);
    const self = new ModuleRuntime().register(def('s', '1.0.0', { dependencies: ['s'] }));
    assert.throws(() => self.resolve('s', { isolation: true }), /cycle/);
  });

  test('scoped names have no version unless one follows', () => {
    assert.deepEqual(ModuleRuntime.parseId('@scope/pkg'), { name: '@scope/pkg' });
    assert.deepEqual(ModuleRuntime.parseId('@scope/pkg@1.2.3'), { name: '@scope/pkg', version: '1.2.3' });
    assert.deepEqual(ModuleRuntime.parseId('xml@1.0.0'), { name: 'xml', version: '1.0.0' });
  });

  test('resolveAll answers by id', () => {
    const rt = new ModuleRuntime().register(def('a', '1.0.0')).register(def('b', '1.0.0'));
    const all = rt.resolveAll(['a', 'b@1.0.0']);
    assert.deepEqual(Object.keys(all), ['a', 'b@1.0.0']);
  });
});

describe('registry maintenance', () => {
  test('deep registration registers dependencies first, once per name, without replacing', () => {
    const rt = new ModuleRuntime();
    const order: string[] = [];
    const original = rt.register.bind(rt);
    rt.register = (d: ModuleDefinition) => (order.push(d.name), original(d));
    const shared = def('shared', '1.0.0');
    rt.registerAllDeep([
      def('top', '1.0.0', { deps: [def('mid', '1.0.0', { deps: [shared] }), shared] }),
      def('other', '1.0.0', { deps: [shared] }),
    ]);
    assert.deepEqual(order, ['shared', 'mid', 'top', 'other']);
    rt.registerDeep(def('top', '1.0.0'));
    assert.deepEqual(order, ['shared', 'mid', 'top', 'other']);
  });

  test('unregister removes a version or a name and recomputes the latest', () => {
    const rt = new ModuleRuntime().register(def('x', '1.0.0')).register(def('x', '2.0.0')).register(def('x', '1.5.0'));
    const cached = rt.resolve('x@2.0.0');
    assert.equal(rt.unregister('x', '2.0.0'), true);
    assert.equal((rt.resolve('x') as { version: string }).version, '1.5.0');
    assert.equal(rt.unregister('x@9.0.0'), false);
    assert.equal(rt.unregister('x'), true);
    assert.equal(rt.has('x'), false);
    assert.equal(rt.unregister('x'), false);
    assert.ok(cached);
  });

  test('list and snapshot filter by name, version and type prefix', () => {
    const rt = new ModuleRuntime()
      .register(def('xml', '1.0.0', { type: 'fw.io.codec' }))
      .register(def('zip', '1.0.0', { type: 'fw.io.compress' }))
      .register(def('sw', '1.0.0', { type: 'fw.dom.sw' }))
      .register(def('plain', '1.0.0'));
    assert.deepEqual(rt.list({ type: 'fw.io.' }).map((d) => d.name), ['xml', 'zip']);
    assert.deepEqual(rt.list({ type: 'fw.io' }).map((d) => d.name), []);
    assert.deepEqual(rt.list({ type: 'fw.dom.sw' }).map((d) => d.name), ['sw']);
    assert.deepEqual(rt.list({ name: 'plain', version: '1.0.0' }).map((d) => d.name), ['plain']);
    const listed = rt.list();
    assert.ok(Object.isFrozen(listed) && Object.isFrozen(listed[0]));
    rt.resolve('zip');
    assert.deepEqual(rt.snapshot({ name: 'zip' }), [
      { name: 'zip', version: '1.0.0', type: 'fw.io.compress', dependencies: [], latest: true, instantiated: true },
    ]);
    assert.equal(rt.snapshot({ name: 'plain' })[0].type, null);
  });

  test('invalidate drops instances, collects dehydrated state and cascades to dependants', () => {
    const rt = new ModuleRuntime()
      .register({ name: 'store', version: '1.0.0', factory: () => ({ dehydrate: () => ({ n: 3 }) }) })
      .register(def('view', '1.0.0', { dependencies: ['store'] }))
      .register(def('app', '1.0.0', { dependencies: ['view@1.0.0'] }))
      .register(def('lone', '1.0.0'));
    const app = rt.resolve('app');
    rt.resolve('lone');
    const result = rt.invalidate('store', { cascade: true });
    assert.deepEqual([...result.invalidated].sort(), ['app@1.0.0', 'store@1.0.0', 'view@1.0.0']);
    assert.deepEqual(result.state, { 'store@1.0.0': { n: 3 } });
    assert.notEqual(rt.resolve('app'), app);
    assert.equal(rt.snapshot({ name: 'lone' })[0].instantiated, true);
    assert.deepEqual(rt.invalidate('store').invalidated, ['store@1.0.0']);
  });

  test('the never-swap set cannot be invalidated, and nothing changes when it is asked', () => {
    const rt = new ModuleRuntime()
      .register(def('clock', '1.0.0'))
      .register(def('signal', '1.0.0', { dependencies: ['clock'] }))
      .register(def('ui', '1.0.0', { dependencies: ['clock'] }));
    rt.resolve('signal');
    rt.resolve('ui');
    assert.throws(() => rt.invalidate('signal'), { message: 'Module "signal" is in the never-swap set and cannot be invalidated' });
    // The cascade from clock reaches signal: refused before anything is dropped.
    assert.throws(() => rt.invalidate('clock', { cascade: true }), /"signal" is in the never-swap set/);
    assert.deepEqual(rt.snapshot().map((s) => s.instantiated), [true, true, true]);
    // Without the cascade, clock alone may go.
    assert.deepEqual(rt.invalidate('clock').invalidated, ['clock@1.0.0']);
  });
});

describe('serialize', () => {
  test('gives source texts in dependency order that rebuild the modules elsewhere', () => {
    const rt = new ModuleRuntime()
      .register({ name: 'base', version: '1.0.0', type: 'lib.x', factory: () => ({ twice: (n: number) => n * 2 }) })
      .register({ name: "o'k", version: '2.0.0', dependencies: ['base'], factory(base: { twice(n: number): number }) { return { four: (n: number) => base.twice(base.twice(n)) }; } })
      .register({ name: 'top', version: '1.0.0', dependencies: ["o'k@2.0.0", 'base'], factory: async function (ok: unknown) { return ok; } });
    const { list, content } = rt.serialize(['top']);
    assert.equal(list, "['base@1.0.0', 'o\\'k@2.0.0', 'top@1.0.0']");
    const defs = new Function(`return ${content};`)() as ModuleDefinition[];
    assert.deepEqual(defs.map((d) => [d.name, d.version, d.type, d.dependencies]), [
      ['base', '1.0.0', 'lib.x', []],
      ["o'k", '2.0.0', undefined, ['base@1.0.0']],
      ['top', '1.0.0', undefined, ["o'k@2.0.0", 'base@1.0.0']],
    ]);
    const other = new ModuleRuntime().registerAll(defs);
    assert.equal((other.resolve("o'k") as { four(n: number): number }).four(3), 12);
  });

  test('the class itself runs from its source text', () => {
    const Rebuilt = new Function(`return (${ModuleRuntime.toString()});`)() as typeof ModuleRuntime;
    const rt = new Rebuilt().register(def('a', '1.0.0'));
    assert.equal((rt.resolve('a') as { name: string }).name, 'a');
  });
});
