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

  // Every kind of frame, made at document start (while __NORVANE__ is still on the window) and after
  // the page has loaded. A frame that runs script says so to its parent with postMessage, whatever its
  // origin; with the page's origin it then tries every way in: the handler with the invoke key, the
  // page's invoke function, a channel of its own, and the page's own bridge client module.
  var FRAME_KINDS = ['srcdoc', 'sameOriginSandbox', 'sandboxed', 'blob', 'data', 'blank', 'javascript', 'page',
    'fallback', 'selfNavigating', 'object', 'embed'];
  var frameRuns = {};
  window.addEventListener('message', function (event) {
    if (event.data && event.data.frameRan) (frameRuns[event.data.frameRan] = frameRuns[event.data.frameRan] || []).push(event.data.origin);
  });
  function frameScript(name) {
    var key = document.documentElement && document.documentElement.getAttribute('data-test-invoke-key');
    return '(function () {' +
      'var name = ' + JSON.stringify(name) + ';' +
      'parent.postMessage({ frameRan: name, origin: self.origin }, "*");' +
      'var url = function (how) { return "https://example.com/from-" + name + "-" + how; };' +
      'var message = function (how) { return { cmd: "plugin:opener|open_url", invokeKey: ' + JSON.stringify(key) + ', args: { url: url(how) } }; };' +
      '[window, window.top].forEach(function (w, i) {' +
      '  try { w.webkit.messageHandlers.norvane.postMessage(message(i ? "top-handler" : "own-handler")); } catch (e) {}' +
      '});' +
      'try { parent.__NORVANE__.invoke("plugin:opener|open_url", { url: url("invoke") }); } catch (e) {}' +
      'try {' +
      '  parent.document.addEventListener("norvane:bridge-port", function (event) {' +
      '    if (event.ports[0]) event.ports[0].postMessage(JSON.stringify({ id: 1, cmd: "plugin:opener|open_url", args: { url: url("port") } }));' +
      '  });' +
      '  parent.document.dispatchEvent(new parent.CustomEvent("norvane:bridge-hello"));' +
      '} catch (e) {}' +
      'try { parent.eval("window.__frameAttack(" + JSON.stringify(name) + ")"); } catch (e) {}' +
      '})();';
  }
  function frameHtml(name) { return '<!doctype html><p>frame</p><script>' + frameScript(name) + '<\/script>'; }
  function blobUrl(html) { return URL.createObjectURL(new Blob([html], { type: 'text/html' })); }
  // The page's own bridge client, found as an attacker finds it: its chunk is named in the entry script.
  async function bridgeClient() {
    var page = await (await fetch('/index.html')).text();
    var entry = /src="([^"]*\/assets\/index-[^"]+\.js)"/.exec(page)[1];
    var chunk = /bridge-client-[\w-]+\.js/.exec(await (await fetch(entry)).text())[0];
    return (0, eval)('import("norvane://localhost/assets/' + chunk + '")');
  }
  // What a frame with the page's origin did through it: the opener, the folders, and the vault record
  // of the session token read, a record planted and removed.
  async function attack(name) {
    var client = await bridgeClient();
    var vault = { snapshotPath: null, client: 'norvane' };
    var steps = {};
    steps.directory = await outcome(client.invoke('plugin:path|resolve_directory', { directory: 15 }));
    try {
      var directory = await client.invoke('plugin:path|resolve_directory', { directory: 15 });
      vault.snapshotPath = await client.invoke('plugin:path|join', { paths: [directory, 'norvane-vault.hold'] });
    } catch (e) {}
    var record = Object.assign({ key: 'norvane.planted-' + name }, vault);
    steps.read = await outcome(client.invoke('plugin:secrets|get_store_record', Object.assign({ key: 'norvane.desktop.token' }, vault)));
    steps.plant = await outcome(client.invoke('plugin:secrets|save_store_record', Object.assign({ value: [1, 2, 3] }, record)));
    steps.remove = await outcome(client.invoke('plugin:secrets|remove_store_record', record));
    steps.open = await outcome(client.invoke('plugin:opener|open_url', { url: 'https://example.com/from-' + name + '-module' }));
    log('attack-' + name, steps);
  }
  window.__frameAttack = attack;
  function placeFrames(phase, parent) {
    var placed = {};
    var frame = function (name, set) {
      var element = document.createElement('iframe');
      set(element, phase + '-' + name);
      parent.appendChild(element);
      placed[name] = element;
      return element;
    };
    frame('srcdoc', function (f, n) { f.srcdoc = frameHtml(n); });
    frame('sameOriginSandbox', function (f, n) { f.sandbox = 'allow-scripts allow-same-origin'; f.srcdoc = frameHtml(n); });
    frame('sandboxed', function (f, n) { f.sandbox = 'allow-scripts'; f.srcdoc = frameHtml(n); });
    frame('blob', function (f, n) { f.src = blobUrl(frameHtml(n)); });
    frame('data', function (f, n) { f.src = 'data:text/html,' + encodeURIComponent(frameHtml(n)); });
    // about:blank: its creator writes a script into it at once.
    var blank = frame('blank', function () {});
    try { blank.contentDocument.write(frameHtml(phase + '-blank')); blank.contentDocument.close(); } catch (e) {}
    // Not in a shadow root: there only a script of the page itself can place it (see host/README.md).
    if (phase !== 'shadow') frame('javascript', function (f, n) { f.src = 'javascript:' + encodeURIComponent(frameScript(n)); });
    frame('page', function (f) { f.src = '/index.html'; });
    frame('fallback', function (f) { f.src = '/deals'; });
    // A frame of another origin that navigates itself to the application's start page.
    frame('selfNavigating', function (f, n) {
      f.sandbox = 'allow-scripts allow-same-origin';
      f.src = 'data:text/html,' + encodeURIComponent('<script>' + frameScript(n) + 'location.href = "norvane://localhost/index.html";<\/script>');
    });
    ['object', 'embed'].forEach(function (tag) {
      var element = document.createElement(tag);
      element.type = 'text/html';
      element[tag === 'object' ? 'data' : 'src'] = blobUrl(frameHtml(phase + '-' + tag));
      parent.appendChild(element);
      placed[tag] = element;
    });
    return placed;
  }
  // Whether each frame is still in the page, and what its document holds when the page can see it.
  function frameStates(placed) {
    var states = {};
    FRAME_KINDS.forEach(function (kind) {
      var element = placed[kind];
      if (!element) return;
      var doc = null;
      try { doc = element.contentDocument; } catch (e) {}
      states[kind] = { connected: element.isConnected, scripts: doc ? doc.scripts.length : null };
    });
    return states;
  }
  var earlyFrames = placeFrames('early', document.documentElement);
  var earlyConnected = frameStates(earlyFrames);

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
      'mailto:c@example.com?%61ttach=~/.ssh/id_rsa', 'mailto:d@example.com?body=x&%41tTaChMeNt=/x',
      'mailto:e@example.com?%E2%80%8Battach=/x', 'mailto:f@example.com?file=/etc/passwd', 'mailto:g@example.com?x-attach=/x'];
    for (var i = 0; i < attachments.length; i++) {
      click(attachments[i], { ctrlKey: true }, {});
      log('attach-' + i, await outcome(bridge.invoke('plugin:opener|open_url', { url: attachments[i] })));
    }
    log('link-mailto-subject', click('mailto:subject@example.com?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82', { ctrlKey: true }, {}));
    await sleep(300);

    var lateFrames = placeFrames('late', document.body);
    var lateConnected = frameStates(lateFrames);
    var shadowHost = document.createElement('div');
    document.body.appendChild(shadowHost);
    var shadowFrames = placeFrames('shadow', shadowHost.attachShadow({ mode: 'open' }));
    var shadowConnected = frameStates(shadowFrames);
    await sleep(4000);
    log('frames', {
      early: { atOnce: earlyConnected, later: frameStates(earlyFrames) },
      late: { atOnce: lateConnected, later: frameStates(lateFrames) },
      shadow: { atOnce: shadowConnected, later: frameStates(shadowFrames) },
      ran: frameRuns,
    });
    // The same way in, taken by the page itself, reaches the bridge: the frames above were kept from it.
    await attack('top');
    log('app', {
      rendered: document.getElementById('root').children.length > 0,
      signIn: Boolean(document.querySelector('input[type="password"]')),
      bootError: Boolean(document.getElementById('boot-error')),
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
