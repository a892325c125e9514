// Benchmark peer: answers every message with the same data, on the worker's own channel and on
// any port sent to it, so the page can time a bare round trip of each kind.
// The web build's type library is the window's; a worker's scope has just these two here.
const scope = self as unknown as { onmessage: ((event: MessageEvent) => void) | null; postMessage: (data: unknown) => void };

scope.onmessage = (event: MessageEvent) => {
  const port = event.ports[0];
  if (port) {
    port.onmessage = (inner) => port.postMessage(inner.data);
    return;
  }
  scope.postMessage(event.data);
};
