// Window test driver: runs in every page of the test host and reports on the console ("TEST name json").
(function () {
  if (window.top !== window) return;
  // The page's own scripts take the bridge at document start: it is withdrawn once the page has loaded.
  var bridge = window.__NORVANE__;
  var log = function (name, value) { console.log('TEST ' + name + ' ' + JSON.stringify(value)); };
  var sleep = function (ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); };
  var describe = function (error) { return error && error.message !== undefined ? error.message : String(error); };

  async function outcome(promise) {
    try { return 'resolved:' + JSON.stringify(await promise); } catch (e) { return 'rejected:' + describe(e); }
  }
  async function stateAfter(promise, ms) {
    var state = 'pending';
    promise.then(function () { state = 'resolved'; }, function () { state = 'rejected'; });
    await sleep(ms);
    return state;
  }
  async function headersOf(path) {
    var r = await fetch(path);
    return [r.status, r.headers.get('Cross-Origin-Embedder-Policy'), r.headers.get('Cross-Origin-Opener-Policy'),
      r.headers.get('Content-Type')];
  }
  function click(href, init, options) {
    var a = document.createElement('a');
    a.href = href;
    a.textContent = href;
    if (options.target) a.target = options.target;
    if (options.cancel) a.addEventListener('click', function (e) { e.preventDefault(); });
    document.body.appendChild(a);
    var event = new MouseEvent('click', Object.assign({ bubbles: true, cancelable: true, composed: true, button: 0 }, init));
    a.dispatchEvent(event);
    a.remove();
    return event.defaultPrevented;
  }
  // Requests that only the bridge's own world can post (bridge_world_driver.js).
  var worldCalls = 0;
  function inBridgeWorld(name, detail, replyName) {
    return new Promise(function (resolve) {
      var id = ++worldCalls;
      document.addEventListener(replyName, function listener(event) {
        var reply = JSON.parse(event.detail);
        if (reply.id !== id) return;
        document.removeEventListener(replyName, listener);
        resolve(reply.outcome);
      });
      document.dispatchEvent(new CustomEvent(name, { detail: JSON.stringify(Object.assign({ id: id }, detail)) }));
    });
  }
  function raw(message) { return inBridgeWorld('norvane-test:raw', { message: message, wait: 1500 }, 'norvane-test:raw-result'); }

  // A sub-frame that knows the invoke key tries the handler in its own window and in the top one.
  function frameDocument(name, key) {
    return '<script>(function () {' +
      'var seen = [];' +
      '[["own", function () { return window; }], ["top", function () { return window.top; }]].forEach(function (target) {' +
      '  try {' +
      '    var w = target[1]();' +
      '    var h = w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.norvane;' +
      '    if (!h) { seen.push(target[0] + ":no-handler"); return; }' +
      '    h.postMessage({ cmd: "plugin:opener|open_url", invokeKey: ' + JSON.stringify(key) + ',' +
      '      args: { url: "https://example.com/from-' + name + '-" + target[0] } });' +
      '    seen.push(target[0] + ":posted");' +
      '  } catch (e) { seen.push(target[0] + ":blocked"); }' +
      '});' +
      // The page's own ways in: its invoke function, the old request event, a hand-over of its own.
      'var url = function (how) { return "https://example.com/from-' + name + '-" + how; };' +
      'try {' +
      '  var bridge = parent.__NORVANE__;' +
      '  if (!bridge) seen.push("invoke:absent");' +
      '  else { bridge.invoke("plugin:opener|open_url", { url: url("invoke") }); seen.push("invoke:called"); }' +
      '  var doc = parent.document;' +
      '  doc.dispatchEvent(new parent.CustomEvent("norvane:bridge-request", { detail: JSON.stringify(' +
      '    { id: 1, cmd: "plugin:opener|open_url", args: { url: url("event") } }) }));' +
      '  seen.push("event:sent");' +
      '  var port = null;' +
      '  doc.addEventListener("norvane:bridge-port", function (event) { port = event.ports[0] || null; });' +
      '  doc.dispatchEvent(new parent.CustomEvent("norvane:bridge-hello"));' +
      '  if (port) { port.postMessage(JSON.stringify({ id: 1, cmd: "plugin:opener|open_url", args: { url: url("port") } })); seen.push("hello:port"); }' +
      '  else seen.push("hello:no-port");' +
      '} catch (e) { seen.push("parent:blocked"); }' +
      'parent.postMessage({ frame: ' + JSON.stringify(name) + ', seen: seen }, "*");' +
      '})();<\/script>';
  }
  function frameAttempt(name, place) {
    return new Promise(function (resolve) {
      var frame = document.createElement('iframe');
      var timer = setTimeout(function () { finish('not-loaded'); }, 3000);
      function finish(outcome) {
        clearTimeout(timer);
        window.removeEventListener('message', listener);
        frame.remove();
        resolve(outcome);
      }
      function listener(event) { if (event.data && event.data.frame === name) finish(event.data.seen); }
      window.addEventListener('message', listener);
      place(frame, frameDocument(name, document.documentElement.getAttribute('data-test-invoke-key')));
      document.body.appendChild(frame);
    });
  }

  function idb(action) {
    return new Promise(function (resolve, reject) {
      var open = indexedDB.open('window-test', 1);
      open.onupgradeneeded = function () { open.result.createObjectStore('kv'); };
      open.onerror = function () { reject(open.error); };
      open.onsuccess = function () {
        var tx = open.result.transaction('kv', 'readwrite');
        var store = tx.objectStore('kv');
        var request = action === 'get' ? store.get('k') : store.put('stored', 'k');
        request.onsuccess = function () { resolve(request.result === undefined ? null : request.result); };
        request.onerror = function () { reject(request.error); };
      };
    });
  }

  window.addEventListener('load', async function () {
    log('loaded', location.href);
    log('title', document.title);
    log('secure', window.isSecureContext);
    log('stored-before', [localStorage.getItem('norvane.window-test'), await idb('get')]);
    localStorage.setItem('norvane.window-test', 'stored');
    await idb('put');
    log('headers-start', await headersOf('/'));
    log('headers-fallback', await headersOf('/deals'));

    var handlers = window.webkit && window.webkit.messageHandlers;
    log('page-sees-handler', Boolean(handlers && handlers.norvane));
    log('wrong-key', await raw({ cmd: 'plugin:app|version', invokeKey: 'wrong-key-0123456789', args: {} }));
    log('right-key', await outcome(bridge.invoke('plugin:app|version')));
    log('missing-key', await raw({ cmd: 'plugin:app|version', args: {} }));
    log('acl', await outcome(bridge.invoke('plugin:window|set_title', { title: 'x' })));
    log('not-found', await outcome(bridge.invoke('plugin:menu|new', {})));
    log('app-dir', await outcome(bridge.invoke('plugin:path|resolve_directory', { directory: 15 })));
    log('scope', await outcome(bridge.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' })));

    log('link-blank', click('https://example.com/blank', {}, { target: '_blank' }));
    await sleep(300);
    log('link-alt', click('https://example.com/alt', { altKey: true }, { target: '_blank' }));
    await sleep(300);
    log('link-ctrl-mailto', click('mailto:someone@example.com', { ctrlKey: true }, {}));
    await sleep(300);
    log('link-unknown', click('ftp://example.com/unknown', { ctrlKey: true }, {}));
    await sleep(300);
    log('link-cancelled', click('https://example.com/cancelled', {}, { target: '_blank', cancel: true }));
    await sleep(300);
    log('link-plain-mailto', click('mailto:plain@example.com', {}, {}));
    await sleep(300);
    var attachments = ['mailto:a@example.com?attach=/etc/passwd', 'mailto:b@example.com?subject=x&ATTACHMENT=%2Fetc%2Fshadow',
      'mailto:c@example.com?%61ttach=~/.ssh/id_rsa', 'mailto:d@example.com?body=x&%41tTaChMeNt=/x'];
    for (var i = 0; i < attachments.length; i++) {
      click(attachments[i], { ctrlKey: true }, {});
      log('attach-' + i, await outcome(bridge.invoke('plugin:opener|open_url', { url: attachments[i] })));
    }
    log('link-mailto-subject', click('mailto:subject@example.com?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82', { ctrlKey: true }, {}));
    await sleep(300);

    log('frames', {
      srcdoc: await frameAttempt('srcdoc', function (frame, html) { frame.srcdoc = html; }),
      sandboxed: await frameAttempt('sandboxed', function (frame, html) { frame.sandbox = 'allow-scripts'; frame.srcdoc = html; }),
      sameOriginSandbox: await frameAttempt('same-origin-sandbox', function (frame, html) {
        frame.sandbox = 'allow-scripts allow-same-origin';
        frame.srcdoc = html;
      }),
      blob: await frameAttempt('blob', function (frame, html) {
        frame.src = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
      }),
      data: await frameAttempt('data', function (frame, html) { frame.src = 'data:text/html,' + encodeURIComponent(html); }),
    });

    location.href = URL.createObjectURL(new Blob(['<p>blob page</p>'], { type: 'text/html' }));
    await sleep(1500);
    log('after-blob-navigation', location.href);
    location.href = 'data:text/html,<p>data page</p>';
    await sleep(1000);
    log('after-data-navigation', location.href);
    // A file the page offers under a name that points out of the downloads folder.
    var offered = document.createElement('a');
    offered.href = URL.createObjectURL(new Blob(['offered file'], { type: 'text/csv' }));
    offered.download = '../../.bashrc';
    document.body.appendChild(offered);
    offered.click();
    offered.remove();
    await sleep(1500);
    log('bridge-after-navigations', await outcome(bridge.invoke('plugin:app|version')));
    await sleep(500);
    log('still-here', location.href);

    // A page posting wrong keys in a loop; the marks let the test read the host's memory around two
    // rounds of 100,000, after a first round that brings the host's heaps to their working size.
    var mark = function (name) { return bridge.invoke('plugin:opener|open_url', { url: 'https://example.com/mark-' + name }); };
    var rounds = [50000, 100000, 100000];
    for (var round = 0; round < rounds.length; round++) {
      await inBridgeWorld('norvane-test:flood', { count: rounds[round] }, 'norvane-test:flooded');
      await mark('flood-' + round);
    }
    log('after-flood', await outcome(bridge.invoke('plugin:app|version')));
    log('done', true);
  });
})();
