// Window test helper in the bridge's own script world, where page scripts cannot reach: it posts
// raw requests for the page's driver (wrong key, no key, floods) and hands the invoke key it sees
// on the first real request to the page, so that tests can play a frame that knows it.
(function () {
  if (window.top !== window) return;
  var handler = window.webkit.messageHandlers.norvane;
  var post = handler.postMessage.bind(handler);
  var key = null;
  handler.postMessage = function (message) {
    if (!key && message && message.invokeKey) {
      key = message.invokeKey;
      document.documentElement.setAttribute('data-test-invoke-key', key);
    }
    return post(message);
  };
  function answer(name, detail) {
    document.dispatchEvent(new CustomEvent(name, { detail: JSON.stringify(detail) }));
  }
  function describe(error) { return error && error.message !== undefined ? error.message : String(error); }

  document.addEventListener('norvane-test:raw', function (event) {
    var request = JSON.parse(event.detail);
    var state = 'pending';
    post(request.message).then(function (value) { state = 'resolved:' + JSON.stringify(value); },
      function (error) { state = 'rejected:' + describe(error); });
    setTimeout(function () { answer('norvane-test:raw-result', { id: request.id, outcome: state }); }, request.wait);
  });
  document.addEventListener('norvane-test:flood', function (event) {
    var request = JSON.parse(event.detail);
    for (var i = 0; i < request.count; i++)
      post({ invokeKey: 'wrong-key-0123456789' }); // small, so that what the host keeps stands out
    answer('norvane-test:flooded', { id: request.id });
  });
})();
