import { findHostBridge } from './host-bridge';

export type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** Sends one native command over the host's bridge; rejects with the host's failure text. */
export const invoke: Invoke = async (command, args) => {
  const bridge = findHostBridge();
  if (!bridge) throw new Error(`${command}: мост приложения недоступен`);
  return bridge.invoke(command, args);
};
