// What the documents' tests against the real bridge start from: a fresh database holding workspace
// "ws-1" (the active one) and user "user-1", and lines made from a catalogue article.

import { execute, resetSharedHandle } from '../data/sql';
import { blankLine, type DocumentLine } from '../documents/model';
import { type Harness, startHarness } from './harness';
import { MemoryStorage } from './memoryStorage';

const now = "datetime('now')";

/** Starts the bridge on a fresh database with the workspace and the user that documents belong to. */
export async function startWithWorkspace(): Promise<Harness> {
  resetSharedHandle();
  const harness = await startHarness();
  Object.assign(window, { localStorage: new MemoryStorage({ active_workspace_id: 'ws-1' }) });
  await execute(
    `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'Atlas', ${now}, ${now})`,
  );
  await execute(
    `INSERT INTO users (id, email, created_at, updated_at) VALUES ('user-1', 'a@x.ma', ${now}, ${now})`,
  );
  return harness;
}

/** Removes every document with its lines and payments. */
export async function clearDocuments(): Promise<void> {
  await execute('DELETE FROM payments');
  await execute('DELETE FROM line_items');
  await execute('DELETE FROM invoices');
}

/** A line of `quantity` × article `sku` at `unitPrice`. */
export const line = (sku: string, quantity: number, unitPrice: number, vatRate = 0.2): DocumentLine => ({
  ...blankLine(),
  productId: `prod-${sku}`,
  description: `Article ${sku}`,
  sku,
  quantity,
  unitPrice,
  vatRate,
});
