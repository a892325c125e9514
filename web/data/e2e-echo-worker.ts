// Benchmark peer: answers every message with the same data, on the worker's own channel and on
// any port sent to it, so the page can time a bare round trip of each kind. A message "lock" is
// answered once a Web Lock has been taken and given back inside the worker, as the database
// worker does for every lease.
// The web build's type library is the window's; a worker's scope has just these two here.
const scope = self as unknown as { onmessage: ((event: MessageEvent) => void) | null; postMessage: (data: unknown) => void };

scope.onmessage = (event: MessageEvent) => {
  const port = event.ports[0];
  if (port) {
    port.onmessage = (inner) => port.postMessage(inner.data);
    return;
  }
  if (event.data === 'lock') {
    void navigator.locks.request('bench-echo-lock', () => undefined).then(() => scope.postMessage('lock'));
    return;
  }
  scope.postMessage(event.data);
};
