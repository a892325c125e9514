// Benchmark peer: answers every message with the same data, on the worker's own channel and on
// any port sent to it, so the page can time a bare round trip of each kind. A message "lock" is
// answered once a Web Lock has been taken and given back inside the worker, as the database
// worker does for every lease. A message "commit" is answered once a 4 KiB block has been stored
// in IndexedDB by a strict-durability transaction, as the database file system commits.
// The web build's type library is the window's; a worker's scope has just these two here.
const scope = self as unknown as { onmessage: ((event: MessageEvent) => void) | null; postMessage: (data: unknown) => void };

let store: Promise<IDBDatabase> | null = null;
const openStore = () =>
  (store ??= new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open('bench-echo-commit', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('blocks');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }));
const block = new Uint8Array(4096);

async function commit(): Promise<void> {
  const database = await openStore();
  await new Promise<void>((resolve, reject) => {
    const transaction = database.transaction('blocks', 'readwrite', { durability: 'strict' });
    transaction.objectStore('blocks').put(block, 0);
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
  });
}

scope.onmessage = (event: MessageEvent) => {
  const port = event.ports[0];
  if (port) {
    port.onmessage = (inner) => port.postMessage(inner.data);
    return;
  }
  if (event.data === 'lock') {
    // A failure answers too, so the page's round never waits for ever.
    void navigator.locks.request('bench-echo-lock', () => undefined).then(() => scope.postMessage('lock'), (error: unknown) => scope.postMessage(String(error)));
    return;
  }
  if (event.data === 'commit') {
    void commit().then(() => scope.postMessage('commit'), (error: unknown) => scope.postMessage(String(error)));
    return;
  }
  scope.postMessage(event.data);
};
