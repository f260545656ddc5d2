// On a Wayland session the hotkey goes through the GlobalShortcuts portal (faked on a private
// bus) instead of an X grab: the widget creates a session, asks what the portal keeps for it and
// binds "toggle" with its description and preferred trigger only when nothing is kept, following
// the request/response protocol; each Activated toggles the widget once; a refused bind leaves the
// widget running. The portal is followed: one that restarts gets the shortcut bound again, one
// that answers twice is heard once, and one that never answers (or goes away) leaves the X grab
// in its place.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { readFileSync } from 'node:fs';

import { mapState, poll, skipReason, sleep, startApp, waitForState } from '../lib/harness.mjs';
import { busMissing, startBus, startFake } from '../lib/bus.mjs';
import { pastHotkeyStart, pastShowFallback, startHooked, xdotool } from '../lib/hooks.mjs';
import { record } from '../../reliability/record.mjs';

const TIMEOUT = 90000;
const WAYLAND = { XDG_SESSION_TYPE: 'wayland', WC_DEBUG: '' };

async function withPortal(flags, body) {
  const bus = await startBus();
  const portal = await startFake(bus, ['portal'], { flags });
  const app = startHooked({ env: { ...WAYLAND, DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    await body(app, portal);
  } finally {
    await app.stop();
    await portal.stop();
    await bus.stop();
  }
}

const calls = (portal, method) => portal.events.filter((e) => e.event === 'call' && e.method === method);
// Waits until the widget has taken the portal's answer: the count-th binding in its debug log
// (starts with the same folders share the log).
const logged = (app, pattern, count, what) => poll(() => {
  let log = '';
  try { log = readFileSync(app.debugLogPath, 'utf8'); } catch { /* not written yet */ }
  return (log.match(pattern) || []).length >= count;
}, { what });
const bound = (app, count = 1) => logged(app, /hotkey (bound|kept) by the shortcuts portal/g, count, 'the widget to take the binding');
// Waits for the count-th X grab the widget made in the portal's place.
const grabbed = (app, count = 1) => logged(app, /the hotkey uses an X grab/g, count, 'the X grab');
// The X grab's key (W by its keycode) with the shortcut's modifiers.
const pressXGrab = () => xdotool('key', 'ctrl+alt+shift+25');
// Toggles the widget twice through the portal's Activated, checking each.
async function togglesThroughPortal(portal, wid) {
  await portal.request({ op: 'activate', shortcut: 'toggle' });
  await waitForState(wid, 'IsUnMapped');
  await portal.request({ op: 'activate', shortcut: 'toggle' });
  await waitForState(wid, 'IsViewable');
}
// The X grab answers: the widget hides and shows again.
async function togglesThroughXGrab(wid) {
  pressXGrab();
  await waitForState(wid, 'IsUnMapped');
  pressXGrab();
  await waitForState(wid, 'IsViewable');
}
// No X grab: the key does nothing.
async function noXGrab(wid) {
  pressXGrab();
  await sleep(700);
  assert.equal(mapState(wid), 'IsViewable');
}

test('binds "toggle" through the portal with the request/response protocol', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  await withPortal([], async (app, portal) => {
    const wid = await app.findWindow({ visible: true });
    const bind = await portal.waitFor((e) => e.method === 'BindShortcuts', { what: 'BindShortcuts' });
    const [create] = calls(portal, 'CreateSession');
    assert.equal(create.sender, bind.sender);
    const [createOptions] = create.args;
    assert.match(createOptions.handle_token, /^\w+$/);
    assert.match(createOptions.session_handle_token, /^\w+$/);
    const [session, shortcuts, parent, bindOptions] = bind.args;
    assert.equal(session.split('/').at(-1), createOptions.session_handle_token, 'the session the portal made');
    assert.deepEqual(shortcuts, [['toggle', { description: 'Show / hide widget', preferred_trigger: 'CTRL+ALT+SHIFT+w' }]]);
    assert.equal(parent, '');
    assert.match(bindOptions.handle_token, /^\w+$/);
    assert.notEqual(bindOptions.handle_token, createOptions.handle_token);

  });
});

test('each Activated for "toggle" toggles the widget once', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  await withPortal([], async (app, portal) => {
    const wid = await app.findWindow({ visible: true });
    await portal.waitFor((e) => e.method === 'BindShortcuts', { what: 'BindShortcuts' });
    // The bind's answer reaches the widget a moment after the call.
    await pastHotkeyStart(app, bound(app));
    assert.equal(await portal.request({ op: 'activate', shortcut: 'toggle' }), 1);
    await waitForState(wid, 'IsUnMapped');
    await portal.request({ op: 'activate', shortcut: 'toggle' });
    await waitForState(wid, 'IsViewable');
    // Other shortcut ids are not ours; and no X grab was made besides the portal's binding.
    await portal.request({ op: 'activate', shortcut: 'other' });
    xdotool('key', 'ctrl+alt+shift+25');
    await sleep(700);
    assert.equal(mapState(wid), 'IsViewable');

    // A portal that goes away takes the shortcut with it; the X grab stands in.
    await portal.request({ op: 'vanish' });
    await grabbed(app);
    assert.ok(app.running);
    assert.equal(mapState(wid), 'IsViewable');
    await togglesThroughXGrab(wid);
  });
});

test('a refused bind leaves the widget running, and a second launch still reaches it', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  await withPortal(['--refuse-bind'], async (app, portal) => {
    const wid = await app.findWindow({ visible: true });
    await portal.waitFor((e) => e.method === 'BindShortcuts', { what: 'BindShortcuts' });
    await pastShowFallback(app);
    await sleep(500);
    assert.ok(app.running);
    const second = startApp({ dirs: app.dirs, env: WAYLAND });
    assert.equal((await second.waitForExit(10000)).code, 0);
    await second.stop({ removeDirs: false });
    assert.equal(mapState(wid), 'IsViewable');
  });
});

test('without the portal a Wayland session falls back to the X grab', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  const bus = await startBus();
  const app = startApp({ env: { ...WAYLAND, DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    const wid = await app.findWindow({ visible: true });
    await pastShowFallback(app);
    xdotool('key', 'ctrl+alt+shift+25');
    await waitForState(wid, 'IsUnMapped');
  } finally {
    await app.stop();
    await bus.stop();
  }
});

test('a portal that restarts gets the shortcut bound again; the X grab stands in meanwhile', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  const bus = await startBus();
  let portal = await startFake(bus, ['portal']);
  const app = startHooked({ env: { ...WAYLAND, DBUS_SESSION_BUS_ADDRESS: bus.address } });
  let survived = 0;
  try {
    const wid = await app.findWindow({ visible: true });
    await pastHotkeyStart(app, bound(app));
    await togglesThroughPortal(portal, wid);
    for (let restart = 1; restart <= 2; restart += 1) {
      await portal.stop();
      await grabbed(app, restart);
      await togglesThroughXGrab(wid);
      portal = await startFake(bus, ['portal']);
      const bind = await portal.waitFor((e) => e.method === 'BindShortcuts', { what: 'BindShortcuts on the new portal' });
      const [create] = calls(portal, 'CreateSession');
      assert.equal(bind.args[0].split('/').at(-1), create.args[0].session_handle_token, 'a new session');
      await bound(app, 1 + restart);
      await togglesThroughPortal(portal, wid);
      await noXGrab(wid);
      survived += 1;
    }
  } finally {
    record('portal', 'portal restarts', { tried: 2, survived, lost: 0 });
    await app.stop();
    await portal.stop();
    await bus.stop();
  }
});

test('a portal that answers twice is heard once', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  let survived = 0;
  await withPortal(['--answer-twice'], async (app, portal) => {
    try {
      const wid = await app.findWindow({ visible: true });
      await pastHotkeyStart(app, bound(app));
      await sleep(500);
      for (const method of ['CreateSession', 'ListShortcuts', 'BindShortcuts']) {
        assert.equal(calls(portal, method).length, 1, `${method} once`);
      }
      await togglesThroughPortal(portal, wid);
      await noXGrab(wid);
      survived = 1;
    } finally {
      record('portal', 'portal answers twice', { tried: 1, survived, lost: 0 });
    }
  });
});

test('a portal that never answers: the request is given up and the X grab stands in; a late answer is ignored', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  let survived = 0;
  await withPortal(['--silent'], async (app, portal) => {
    try {
      const wid = await app.findWindow({ visible: true });
      const create = await portal.waitFor((e) => e.method === 'CreateSession', { what: 'CreateSession' });
      await pastHotkeyStart(app, create);
      // Given up within the widget's patience (10 s) and closed.
      const closed = await portal.waitFor((e) => e.event === 'request-closed', { timeoutMs: 20000, what: 'the request to be closed' });
      assert.equal(closed.path.split('/').at(-1), create.args[0].handle_token);
      await grabbed(app);
      await togglesThroughXGrab(wid);
      assert.match(app.output(), /shortcuts portal did not answer/);
      // The answer that comes after all is not taken up.
      assert.equal(await portal.request({ op: 'answer-pending' }), 1);
      await sleep(1000);
      assert.equal(calls(portal, 'ListShortcuts').length + calls(portal, 'BindShortcuts').length, 0);
      await togglesThroughXGrab(wid);
      survived = 1;
    } finally {
      record('portal', 'portal never answers', { tried: 1, survived, lost: 0 });
    }
  });
});

test('a shortcut the portal keeps is not bound again at the next start', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  const bus = await startBus();
  const portal = await startFake(bus, ['portal']);
  const env = { ...WAYLAND, DBUS_SESSION_BUS_ADDRESS: bus.address };
  const first = startHooked({ env });
  let second;
  try {
    await first.findWindow({ visible: true });
    await bound(first);
    await first.stop({ removeDirs: false });
    second = startHooked({ dirs: first.dirs, env });
    const wid = await second.findWindow({ visible: true });
    await poll(() => calls(portal, 'ListShortcuts').length === 2, { what: 'the second start to list the shortcuts' });
    await pastHotkeyStart(second, bound(second, 2));
    assert.equal(calls(portal, 'BindShortcuts').length, 1, 'no second bind, no dialog');
    await togglesThroughPortal(portal, wid);
  } finally {
    await second?.stop();
    await first.stop();
    await portal.stop();
    await bus.stop();
  }
});
