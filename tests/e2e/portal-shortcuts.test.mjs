// On a Wayland session the hotkey goes through the GlobalShortcuts portal (faked on a private
// bus) instead of an X grab: the widget creates a session and binds "toggle" with its
// description and preferred trigger, following the request/response protocol; each Activated
// toggles the widget once; a refused bind or a portal that goes away leaves the widget running.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, skipReason, sleep, startApp, windowInfo } from './harness.mjs';
import { busMissing, startBus, startFake } from './bus.mjs';
import { pastShowFallback, xdotool } from './hooks.mjs';

const TIMEOUT = 90000;
const WAYLAND = { XDG_SESSION_TYPE: 'wayland' };

const mapState = (wid) => windowInfo(wid)?.mapState;
const waitForState = (wid, state) =>
  poll(() => mapState(wid) === state, { timeoutMs: 5000, what: `window ${state}` });

async function withPortal(flags, body) {
  const bus = await startBus();
  const portal = await startFake(bus, ['portal'], { flags });
  const app = startApp({ env: { ...WAYLAND, DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    await body(app, portal);
  } finally {
    await app.stop();
    await portal.stop();
    await bus.stop();
  }
}

const calls = (portal, method) => portal.events.filter((e) => e.event === 'call' && e.method === method);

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
    await pastShowFallback(app);
    // The bind's answer reaches the widget a moment after the call.
    await sleep(500);
    assert.equal(await portal.request({ op: 'activate', shortcut: 'toggle' }), 1);
    await waitForState(wid, 'IsUnMapped');
    await portal.request({ op: 'activate', shortcut: 'toggle' });
    await waitForState(wid, 'IsViewable');
    // Other shortcut ids are not ours; and no X grab was made besides the portal's binding.
    await portal.request({ op: 'activate', shortcut: 'other' });
    xdotool('key', 'ctrl+alt+shift+25');
    await sleep(700);
    assert.equal(mapState(wid), 'IsViewable');

    // A portal that goes away takes the shortcut with it; the widget runs on.
    await portal.request({ op: 'vanish' });
    await sleep(500);
    assert.ok(app.running);
    assert.equal(mapState(wid), 'IsViewable');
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
