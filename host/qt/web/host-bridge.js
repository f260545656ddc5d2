// The page's way to the native host: window.zephaloHost.
//
// Injected by the host at document creation, after Qt's qwebchannel.js and
// before any script of the page, so the face's bridge finds it synchronously.
// Commands made before the channel has connected wait in a queue and are sent
// in call order once it is up. Answers come back as one JSON envelope text:
// {"ok":true,"value":…} or {"ok":false,"error":"…"}.
(function () {
  'use strict';
  if (window.zephaloHost) return;

  let host = null;
  const queued = [];
  const listeners = new Map();
  // Events whose latest payload a late listener still receives: the desktop's
  // settings and a notice may arrive before the page's scripts have subscribed.
  const STICKY = ['desktop:settings', 'notice'];
  const latest = new Map();

  function argsText(args) {
    const text = JSON.stringify(args == null ? {} : args);
    return text === undefined ? '{}' : text;
  }

  function settle(answer, resolve, reject) {
    let reply = null;
    try {
      reply = JSON.parse(answer);
    } catch (_) {
      reply = null;
    }
    if (reply && reply.ok === true) resolve(reply.value === undefined ? null : reply.value);
    else reject(new Error(reply && typeof reply.error === 'string' ? reply.error : 'no answer from host'));
  }

  function send(call) {
    host.invoke(call.name, call.args, function (answer) {
      settle(answer, call.resolve, call.reject);
    });
  }

  function invoke(name, args) {
    return new Promise(function (resolve, reject) {
      let text;
      try {
        text = argsText(args);
      } catch (err) {
        reject(err instanceof Error ? err : new Error(String(err)));
        return;
      }
      const call = { name: String(name), args: text, resolve, reject };
      if (host) send(call);
      else queued.push(call);
    });
  }

  function listen(eventName, callback) {
    if (typeof callback !== 'function') return undefined;
    const name = String(eventName);
    if (!listeners.has(name)) listeners.set(name, []);
    listeners.get(name).push(callback);
    if (latest.has(name)) {
      const text = latest.get(name);
      setTimeout(function () { call([callback], text); });
    }
    return undefined;
  }

  function deliver(name, payloadText) {
    if (STICKY.indexOf(name) >= 0) latest.set(name, payloadText);
    const callbacks = listeners.get(name);
    if (callbacks) call(callbacks, payloadText);
  }

  function call(callbacks, payloadText) {
    let payload = null;
    try {
      payload = JSON.parse(payloadText);
    } catch (_) {
      return;
    }
    for (const callback of callbacks.slice()) {
      try {
        callback(payload);
      } catch (err) {
        setTimeout(function () { throw err; });
      }
    }
  }

  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel !== 'function') {
      return false;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.zephaloHost;
      host.hostEvent.connect(deliver);
      // What the host knew of the desktop before the page was listening.
      if (typeof host.desktopSettings === 'function') {
        host.desktopSettings(function (text) {
          if (text) deliver('desktop:settings', text);
        });
      }
      if (typeof host.notice === 'function') {
        host.notice(function (text) {
          if (text) deliver('notice', text);
        });
      }
      for (const call of queued.splice(0)) send(call);
    });
    return true;
  }

  Object.defineProperty(window, 'zephaloHost', {
    value: Object.freeze({ invoke, listen }),
    enumerable: true,
  });

  // The transport is normally there already; if the engine installs it a
  // moment later, keep trying for a few seconds.
  if (!connect()) {
    let attempts = 0;
    const retry = setInterval(function () {
      attempts += 1;
      if (connect() || attempts > 500) clearInterval(retry);
    }, 10);
  }
})();
