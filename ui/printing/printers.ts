// The desktop's printers, reached through the host: the page cannot talk to a printer itself, so it
// lists the print service's destinations and hands finished printer bytes to one of them as a raw job.

import { invoke } from '../data/invoke';

/** A print destination: `name` is its description (empty when it has none), `system_name` its queue. */
export interface SystemPrinter {
  name: string;
  system_name: string;
  is_default: boolean;
}

/** The print service's destinations in its own order; empty when it has none or is not running. */
export function listSystemPrinters(): Promise<SystemPrinter[]> {
  return invoke<SystemPrinter[]>('list_system_printers');
}

/**
 * Sends `data` unchanged to the printer whose description (or else queue name) is `printerName`.
 * Resolves once the print service has accepted the job; rejects with the host's error text.
 */
export async function printRawBytes(printerName: string, data: Uint8Array | number[]): Promise<void> {
  // A typed array would cross the bridge as an object keyed by index; the host expects a plain array.
  await invoke<null>('print_raw_bytes', { printerName, data: Array.from(data) });
}
