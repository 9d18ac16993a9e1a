// Printing waits on the print scheduler, a program outside the app: however long it takes, the other calls
// of the page must go on being answered.

import { createServer, type Server, type Socket } from 'node:net';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { invoke } from '../data/invoke';
import { select } from '../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';

/** A "scheduler" that takes connections and never says a word. */
async function silentScheduler(): Promise<{ server: Server; sockets: Set<Socket>; port: number }> {
  const sockets = new Set<Socket>();
  const server = createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  if (address === null || typeof address === 'string') throw new Error('no port');
  return { server, sockets, port: address.port };
}

describe.skipIf(!harnessAvailable())('a print scheduler that never answers', () => {
  let harness: Harness;
  let scheduler: Awaited<ReturnType<typeof silentScheduler>>;

  beforeAll(async () => {
    scheduler = await silentScheduler();
    harness = await startHarness({ env: { CUPS_SERVER: `127.0.0.1:${scheduler.port}` } });
  });
  afterAll(async () => {
    // Hanging up lets the stuck printer calls fail, so the harness can finish them and exit.
    for (const socket of scheduler.sockets) socket.destroy();
    await new Promise((resolve) => scheduler.server.close(resolve));
    await harness.stop();
  });

  it('holds up neither database calls nor the order of printer calls', async () => {
    const settled: string[] = [];
    // Straight through invoke, so that both replies settle after the same number of steps.
    const record = (name: string) => [() => settled.push(name), () => settled.push(name)] as const;
    const printing = invoke('print_raw_bytes', { printerName: 'Caisse 1', data: [0x1b, 0x40] }).then(
      ...record('print'),
    );
    const listing = invoke('list_system_printers').then(...record('list'));
    await expect(select<{ one: number }>('SELECT 1 AS one')).resolves.toEqual([{ one: 1 }]);
    expect(settled).toEqual([]);

    for (const socket of scheduler.sockets) socket.destroy();
    scheduler.server.close();
    await Promise.all([printing, listing]);
    // One at a time, in the order asked.
    expect(settled).toEqual(['print', 'list']);
  });
});
