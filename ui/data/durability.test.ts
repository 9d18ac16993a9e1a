// The host killed with SIGKILL at random moments while documents are saved, edited and converted and
// synchronisation runs go on, against one real database file and the local cloud service. After every
// kill the next start opens the file without help, it passes SQLite's integrity check, every save the
// host acknowledged is there whole and no document is there in part. Every few rounds the saves pause
// until a run finishes, so that runs are seen to keep completing and to leave nothing unsent behind.
//
// `make test` runs a short series; `make soak` sets ZELLIVANT_KILLS for the long one.

import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';

import { CloudService } from '../../e2e/support/cloud';
import { blankLine, type DocumentDraft, quoteConversion } from '../documents/model';
import { deriveDocument, saveDocument } from '../documents/queries';
import type { DocumentTypeCode } from '../documents/kinds';
import { fetchSignInOutcome, newSignInToken } from '../sync/cloud';
import { seedSignedInRows } from '../sync/seeding';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { MemoryStorage } from '../testing/memoryStorage';
import { invoke } from './invoke';
import { resetSharedHandle, select } from './sql';

const KILLS = Number(process.env.ZELLIVANT_KILLS ?? 12);
/** The longest a workload runs before its process is killed. */
const LONGEST_RUN_MS = 1_500;
/** One round in this many lets a run finish with the saves paused before the kill. */
const QUIET_EVERY = 4;
const MARK = 'durability';

/** What a document of ours may look like after a kill: its line count and subtotal, or absent (null). */
type Shape = Stored | null;
interface Stored {
  lines: number;
  subtotal: number;
}

interface Catalogue {
  clientId: string;
  products: { id: string; sku: string; price: number }[];
}

const random = (below: number) => Math.floor(Math.random() * below);

describe.skipIf(!harnessAvailable())('the host killed at random moments', () => {
  let cloud: CloudService;
  let scratch: string;
  let configHome: string;
  let workspaceId: string;
  let catalogue: Catalogue;
  let harness: Harness | null = null;

  async function start(): Promise<Harness> {
    resetSharedHandle();
    harness = await startHarness({ configHome, env: { ZELLIVANT_CLOUD_URL: cloud.url } });
    Object.assign(window, { localStorage: new MemoryStorage({ active_workspace_id: workspaceId ?? '' }) });
    return harness;
  }

  const sync = (runId: string) =>
    invoke<{ timestamp: string; conflicts: number }>('cloud_sync', { workspaceId, runId });

  beforeAll(async () => {
    // Every kill fails the calls then in flight, and the rollback a failed transaction then tries, which
    // the data layer logs; anything else still shows.
    const log = console.error.bind(console);
    const killed = ['bridge harness exited', 'host bridge unavailable'];
    vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => {
      const text = args.map(String).join(' ');
      if (!killed.some((sign) => text.includes(sign))) log(...args);
    });
    cloud = await CloudService.start();
    scratch = await mkdtemp(path.join(tmpdir(), 'zellivant-durability-'));
    configHome = path.join(scratch, 'config');
    await start();
    const signedIn = await fetchSignInOutcome(newSignInToken());
    workspaceId = await seedSignedInRows(signedIn);
    Object.assign(window, { localStorage: new MemoryStorage({ active_workspace_id: workspaceId }) });
    await sync('first');
    const [client] = await select<{ id: string }>(
      'SELECT id FROM clients WHERE workspace_id = $1 AND deleted_at IS NULL ORDER BY id LIMIT 1',
      [workspaceId],
    );
    const products = await select<{ id: string; sku: string; price: number }>(
      `SELECT id, sku, base_price_ht AS price FROM products WHERE workspace_id = $1 AND deleted_at IS NULL AND sku IS NOT NULL
        ORDER BY id LIMIT 6`,
      [workspaceId],
    );
    if (client === undefined || products.length === 0)
      throw new Error('the demonstration data did not arrive');
    catalogue = { clientId: client.id, products };
    await harness?.stop();
    harness = null;
  }, 60_000);

  afterAll(async () => {
    vi.restoreAllMocks();
    await harness?.stop();
    await cloud?.stop();
    await rm(scratch, { recursive: true, force: true });
  });

  /** Our documents as the file holds them now, each with the sum of its live lines' amounts. */
  async function shapes(): Promise<Map<string, Stored & { lineSum: number }>> {
    const rows = await select<{ id: string; lines: number; subtotal: number; line_sum: number }>(
      `SELECT i.id, i.subtotal,
              (SELECT count(*) FROM line_items l WHERE l.invoice_id = i.id AND l.deleted_at IS NULL) AS lines,
              (SELECT coalesce(sum(amount), 0) FROM line_items l
                WHERE l.invoice_id = i.id AND l.deleted_at IS NULL) AS line_sum
         FROM invoices i WHERE i.notes LIKE '${MARK}%' AND i.deleted_at IS NULL`,
    );
    return new Map(
      rows.map((row) => [row.id, { lines: row.lines, subtotal: row.subtotal, lineSum: row.line_sum }]),
    );
  }

  /** Rows a run would still send: changed or deleted here and not taken by the service yet. */
  async function unsent(): Promise<number> {
    const waiting = (table: string) =>
      `(SELECT count(*) FROM ${table} WHERE is_dirty = 1 OR (deleted_at IS NOT NULL AND last_synced_at IS NULL))`;
    const tables = ['clients', 'products', 'invoices', 'line_items', 'payments'];
    const [row] = await select<{ count: number }>(`SELECT ${tables.map(waiting).join(' + ')} AS count`);
    return row?.count ?? -1;
  }

  function draft(type: DocumentTypeCode, number: string): DocumentDraft {
    const count = 1 + random(5);
    const lines = Array.from({ length: count }, () => {
      const product = catalogue.products[random(catalogue.products.length)]!;
      return {
        ...blankLine(),
        productId: product.id,
        sku: product.sku,
        description: `Article ${product.sku}`,
        quantity: 1 + random(40),
        unitPrice: Math.round(product.price * 100) / 100 || 10,
        vatRate: 0.2,
      };
    });
    return {
      type,
      number,
      clientId: catalogue.clientId,
      issueDate: '2027-03-01',
      dueDate: '2027-04-01',
      notes: `${MARK} ${number}`,
      lines,
    };
  }

  const subtotalOf = (made: DocumentDraft) =>
    Math.round(
      made.lines.reduce((sum, line) => sum + Math.round(line.quantity * Number(line.unitPrice) * 100), 0),
    ) / 100;

  it(
    `keeps every acknowledged save whole across ${KILLS} kills`,
    async () => {
      /** The shapes each document of ours may have; one entry per acknowledged or attempted write. */
      const allowed = new Map<string, Shape[]>();
      const quotes: string[] = [];
      let counter = 0;
      let syncs = 0;
      /** How long each run took that was let finish, in milliseconds. */
      const quietRuns: number[] = [];
      let acknowledged = 0;

      for (let kill = 1; kill <= KILLS; kill++) {
        await start();
        // The next start needs nothing by hand: the file opens and checks out.
        const [integrity] = await select<{ integrity_check: string }>('PRAGMA integrity_check');
        expect(integrity?.integrity_check, `integrity after kill ${kill - 1}`).toBe('ok');
        const now = await shapes();
        for (const [id, shape] of now) {
          expect(shape.subtotal, `document ${id} is whole after kill ${kill - 1}`).toBeCloseTo(
            shape.lineSum,
            2,
          );
        }
        for (const [id, shapes] of allowed) {
          const stored = now.get(id);
          const found = stored === undefined ? null : { lines: stored.lines, subtotal: stored.subtotal };
          expect(shapes, `document ${id} after kill ${kill - 1}`).toContainEqual(found);
          allowed.set(id, [found]);
        }

        // Saves, edits, conversions and runs until `stop` is called; stop ends them and waits.
        const busy = () => {
          let stopped = false;
          const saves = (async () => {
            while (!stopped) {
              const step = random(10);
              const number = `K${kill}-${++counter}`;
              if (step < 5 || allowed.size === 0) {
                const type = (['FACTURE', 'DEVIS', 'BON_LIVRAISON', 'PROFORMA'] as const)[random(4)]!;
                const made = draft(type, number);
                const saved = await saveDocument(made, null).catch(() => ({
                  ok: false,
                  documentId: undefined,
                }));
                if (!saved.ok || saved.documentId === undefined) continue;
                allowed.set(saved.documentId, [{ lines: made.lines.length, subtotal: subtotalOf(made) }]);
                if (type === 'DEVIS') quotes.push(saved.documentId);
                acknowledged++;
              } else if (step < 8) {
                const ids = [...allowed.keys()];
                const id = ids[random(ids.length)]!;
                const [row] = await select<{ type: DocumentTypeCode }>(
                  'SELECT document_type AS type FROM invoices WHERE id = $1',
                  [id],
                ).catch(() => []);
                if (row === undefined) continue;
                const made = draft(row.type, number);
                const next = { lines: made.lines.length, subtotal: subtotalOf(made) };
                allowed.set(id, [...allowed.get(id)!, next]);
                const saved = await saveDocument(made, id).catch(() => ({ ok: false }));
                if (!saved.ok) continue;
                allowed.set(id, [next]);
                acknowledged++;
              } else if (quotes.length > 0) {
                const source = quotes.splice(random(quotes.length), 1)[0]!;
                const sourceShape = allowed.get(source)?.at(-1);
                const derived = await deriveDocument(
                  source,
                  quoteConversion('FACTURE', 'Facture'),
                  number,
                ).catch(() => null);
                if (derived === null || sourceShape === undefined || sourceShape === null) continue;
                allowed.set(derived, [sourceShape]);
                acknowledged++;
              }
            }
          })();
          const runs = (async () => {
            while (!stopped) {
              await sync(`run-${kill}`)
                .then(() => syncs++)
                .catch(() => undefined);
            }
          })();
          return async (settle: () => Promise<void>) => {
            stopped = true;
            await settle();
            await Promise.all([saves, runs]);
          };
        };
        const pause = () => new Promise((resolve) => setTimeout(resolve, random(LONGEST_RUN_MS)));

        if (kill % QUIET_EVERY === 0) {
          // The saves pause; the run under way ends, and the next one must complete and send everything.
          const stop = busy();
          await pause();
          await stop(() => Promise.resolve());
          const started = Date.now();
          const outcome = await sync(`quiet-${kill}`);
          quietRuns.push(Date.now() - started);
          syncs++;
          expect(outcome.conflicts, `conflicts after the run of round ${kill}`).toBe(0);
          expect(await unsent(), `rows left unsent by the run of round ${kill}`).toBe(0);
        }
        const stop = busy();
        await pause();
        await stop(async () => {
          await harness!.crash();
          harness = null;
        });
        if (kill % 50 === 0) {
          const recent = quietRuns.slice(-Math.floor(50 / QUIET_EVERY));
          console.info(
            `${kill} kills: ${acknowledged} acknowledged writes, ${syncs} runs; quiet runs took ` +
              `${Math.min(...recent)}–${Math.max(...recent)} ms`,
          );
        }
      }

      // A last start, and the file still works for saves and runs.
      await start();
      const [integrity] = await select<{ integrity_check: string }>('PRAGMA integrity_check');
      expect(integrity?.integrity_check).toBe('ok');
      expect((await saveDocument(draft('FACTURE', 'K-final'), null)).ok).toBe(true);
      expect(typeof (await sync('final')).timestamp).toBe('string');
      const slowest = Math.max(0, ...quietRuns);
      console.info(
        `${KILLS} kills: ${acknowledged} acknowledged writes, ${syncs} completed synchronisation runs ` +
          `(${quietRuns.length} let finish, the slowest in ${slowest} ms)`,
      );
      await harness!.stop();
      harness = null;
    },
    120_000 + KILLS * 15_000,
  );
});
