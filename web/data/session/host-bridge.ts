// The desktop host places its bridge object on the window before any page script runs, and takes
// it away once the page has loaded (so that no frame finds it): it is taken here, when this module
// is first evaluated, with the application's first scripts. The client that talks to it is loaded
// on first use (bridge-client.ts).

export const HOST_BRIDGE_GLOBAL = '__NORVANE__';

export type HostBridge = {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
};

function readHostBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null;
  const candidate = (window as unknown as Record<string, unknown>)[HOST_BRIDGE_GLOBAL];
  if (typeof candidate !== 'object' || candidate === null) return null;
  return typeof (candidate as { invoke?: unknown }).invoke === 'function' ? (candidate as HostBridge) : null;
}

const taken = readHostBridge();

export function findHostBridge(): HostBridge | null {
  return taken ?? readHostBridge();
}
