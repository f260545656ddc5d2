// Switches on "Launch at login" in a running widget's settings panel, clicking as a user would,
// through the web engine's DevTools endpoint (QTWEBENGINE_REMOTE_DEBUGGING) on the given port.
//
//   node --experimental-websocket tests/extra/switch-login.mjs <port>
//
// Node 20 keeps its WebSocket client behind that flag; from Node 22 on it is always there.

const port = Number(process.argv[2]);
const TIMEOUT_MS = 30000;

if (typeof WebSocket !== 'function') {
  console.error('this Node has no WebSocket client: run it with --experimental-websocket (Node 20.10+)');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The DevTools target of the widget's page, once the engine lists it.
async function pageTarget() {
  const deadline = Date.now() + TIMEOUT_MS;
  while (Date.now() < deadline) {
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
      const page = targets.find((t) => t.type === 'page' && t.url.endsWith('/index.html'));
      if (page) return page;
    } catch {
      // not listening yet
    }
    await sleep(200);
  }
  throw new Error(`no page target on port ${port}`);
}

function connect(url) {
  const socket = new WebSocket(url);
  const pending = new Map();
  let nextId = 1;
  socket.addEventListener('message', (event) => {
    const message = JSON.parse(event.data);
    const waiter = pending.get(message.id);
    if (!waiter) return;
    pending.delete(message.id);
    if (message.error) waiter.reject(new Error(message.error.message));
    else waiter.resolve(message.result);
  });
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    socket.send(JSON.stringify({ id, method, params }));
  });
  const opened = new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve, { once: true });
    socket.addEventListener('error', () => reject(new Error(`cannot connect to ${url}`)), { once: true });
  });
  return { opened, send, close: () => socket.close() };
}

async function evaluate(cdp, expression) {
  const { result, exceptionDetails } = await cdp.send('Runtime.evaluate', {
    expression, returnByValue: true, awaitPromise: true,
  });
  if (exceptionDetails) throw new Error(exceptionDetails.text);
  return result.value;
}

// The centre of the first element matching the selector, once it is laid out.
async function centre(cdp, selector) {
  const deadline = Date.now() + TIMEOUT_MS;
  const probe = `(() => { const e = document.querySelector(${JSON.stringify(selector)});
    if (!e) return null; const r = e.getBoundingClientRect();
    return r.width && r.height ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null; })()`;
  while (Date.now() < deadline) {
    const point = await evaluate(cdp, probe);
    if (point) return point;
    await sleep(100);
  }
  throw new Error(`${selector} never appeared`);
}

async function click(cdp, selector) {
  const { x, y } = await centre(cdp, selector);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await cdp.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
  }
}

const target = await pageTarget();
const cdp = connect(target.webSocketDebuggerUrl);
await cdp.opened;
await click(cdp, '#btn-settings');
await click(cdp, '.switch[data-os="openAtLogin"]');
const state = await evaluate(cdp,
  `document.querySelector('.switch[data-os="openAtLogin"]')?.getAttribute('aria-checked')`);
cdp.close();
if (state !== 'true') throw new Error(`the switch reads ${state} after the click`);
console.log('Launch at login switched on');
