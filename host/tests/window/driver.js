// Window test driver: runs in every page of the test host and reports on the console ("TEST name json").
(function () {
  if (window.top !== window) return;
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

    var handler = window.webkit.messageHandlers.norvane;
    log('wrong-key', await stateAfter(handler.postMessage({ cmd: 'plugin:app|version', invokeKey: 'wrong-key-0123456789', args: {} }), 1500));
    log('right-key', await outcome(window.__NORVANE__.invoke('plugin:app|version')));
    log('missing-key', await outcome(handler.postMessage({ cmd: 'plugin:app|version', args: {} })));
    log('acl', await outcome(window.__NORVANE__.invoke('plugin:window|set_title', { title: 'x' })));
    log('not-found', await outcome(window.__NORVANE__.invoke('plugin:secrets|initialize', {})));
    log('app-dir', await outcome(window.__NORVANE__.invoke('plugin:path|resolve_directory', { directory: 15 })));
    log('scope', await outcome(window.__NORVANE__.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' })));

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
    await sleep(800);
    log('still-here', location.href);
    log('done', true);
  });
})();
