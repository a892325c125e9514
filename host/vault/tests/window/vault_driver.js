// Vault window test driver: the page's own sequence of vault commands, reported on the console
// ("TEST name json"). A first start stores the session, a second start reads it back. The file is
// the driver's own: the application in the same page opens its vault with its own password.
(function () {
  if (window.top !== window) return;
  // Taken at document start: the host withdraws it once the page has loaded.
  var invoke = window.__NORVANE__.invoke;
  var log = function (name, value) { console.log('TEST ' + name + ' ' + JSON.stringify(value)); };
  var describe = function (error) { return error && error.message !== undefined ? error.message : String(error); };
  async function outcome(promise) {
    try { return 'resolved:' + JSON.stringify(await promise); } catch (e) { return 'rejected:' + describe(e); }
  }

  var PASSWORD = 'window-test-vault-pass';
  var TOKEN = Array.from(new TextEncoder().encode('токен ✓ ')).concat([0, 1, 127, 128, 254, 255]);

  window.addEventListener('load', async function () {
    var dir = await invoke('plugin:path|resolve_directory', { directory: 15 });
    var path = await invoke('plugin:path|join', { paths: [dir, 'window-test-vault.hold'] });
    var at = function (extra) { return Object.assign({ snapshotPath: path, client: 'norvane' }, extra || {}); };
    log('vault-path', path);
    log('initialize', await outcome(invoke('plugin:secrets|initialize', { snapshotPath: path, password: PASSWORD })));
    var loaded = await outcome(invoke('plugin:secrets|load_client', at()));
    log('load_client', loaded);
    if (loaded.indexOf('rejected:') === 0) {
      log('create_client', await outcome(invoke('plugin:secrets|create_client', at())));
      log('get-before', await outcome(invoke('plugin:secrets|get_store_record', at({ key: 'norvane.desktop.token' }))));
      log('save_store_record', await outcome(invoke('plugin:secrets|save_store_record',
        at({ key: 'norvane.desktop.token', value: TOKEN }))));
      log('save', await outcome(invoke('plugin:secrets|save', { snapshotPath: path })));
    } else {
      log('get_store_record', await outcome(invoke('plugin:secrets|get_store_record', at({ key: 'norvane.desktop.token' }))));
    }
    log('expected', TOKEN);
    log('vault-done', true);
  });
})();
