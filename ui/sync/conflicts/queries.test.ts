// The conflicts as the page reads them from a real file (the host's SQL bridge behind the stdio harness):
// only the current workspace's, newest first, with the detail decoded and only whether the service's
// version is there.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { execute, resetSharedHandle } from '../../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../../testing/harness';
import { loadConflicts } from './queries';

describe.skipIf(!harnessAvailable())('conflicts on the database', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'One', datetime('now'), datetime('now')),
              ('ws-2', 'Two', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO sync_conflicts (workspace_id, kind, row_id, direction, reason, detail, label, theirs, created_at)
       VALUES ('ws-1', 'invoices', 'inv-1', 'sent', 'number_taken', '{"number":"FAC-2026-0042"}', 'FAC-2026-0042', NULL, '2026-12-16 10:00:00'),
              ('ws-1', 'clients', 'cl-1', 'sent', 'edited_on_both', '{"columns":["phone"]}', 'Anfa', '{"id":"cl-1"}', '2026-12-16 11:00:00'),
              ('ws-1', 'products', '', 'received', 'missing_id', 'not json', NULL, 'null', '2026-12-16 09:00:00'),
              ('ws-2', 'clients', 'cl-9', 'received', 'duplicate', '{}', 'Other company', '{"id":"cl-9"}', '2026-12-16 12:00:00')`,
    );
  });

  afterAll(async () => {
    await harness?.stop();
  });

  it("reads the workspace's own conflicts, newest first, each decoded", async () => {
    const conflicts = await loadConflicts('ws-1');
    expect(conflicts.map((conflict) => [conflict.kind, conflict.rowId, conflict.hasTheirs])).toEqual([
      ['clients', 'cl-1', true],
      ['invoices', 'inv-1', false],
      ['products', '', false],
    ]);
    expect(conflicts[0]).toMatchObject({
      direction: 'sent',
      reason: 'edited_on_both',
      detail: { columns: ['phone'] },
      label: 'Anfa',
    });
    expect(typeof conflicts[0]!.id).toBe('number');
    expect(conflicts[2]).toMatchObject({ direction: 'received', detail: {}, label: '' });
    expect(await loadConflicts('ws-3')).toEqual([]);
  });
});
