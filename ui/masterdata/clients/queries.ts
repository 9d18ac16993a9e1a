// The clients screen's statements: the list with each client's representative (counted, filtered and read
// a page at a time by the database, as a wholesaler's file may hold tens of thousands of clients), the
// representatives a client may be given, and the writes. Every write marks the row for synchronisation and takes its time
// stamps from the database clock; reads leave out soft-deleted clients.

import type { WriteOutcome } from '../../common/saveFailure';
import { numberColumn } from '../../data/columns';
import { ids } from '../../data/ids';
import { containsPattern, foldedContains, indexedRows, narrowingRun } from '../../data/like';
import { select } from '../../data/sql';
import { insertTracked, softDeleteTracked, updateTracked } from '../../data/tracked';

/** Shown for a client stored without a name (rows received from the cloud service may have one). */
export const UNNAMED_CLIENT = 'Unnamed Client';
/** The city a new client starts with, and the one shown when none is stored. */
export const DEFAULT_CITY = 'Casablanca';
export const ACTIVE_STATUS = 'ACTIVE';

export interface ClientEntry {
  id: string;
  name: string;
  email: string;
  phone: string;
  ice: string;
  city: string;
  address: string;
  status: string;
  commercial_id: string | null;
  commercial_name: string | null;
}

export interface RepresentativeOption {
  id: string;
  name: string;
  /** A fraction: 0.05 is 5 %. */
  commission_rate: number;
}

/** What the form edits; every field is text as typed, `commercialId` '' for no representative. */
export interface ClientDraft {
  name: string;
  email: string;
  phone: string;
  ice: string;
  city: string;
  address: string;
  commercialId: string;
}

type Nullable<T> = { [K in keyof T]: T[K] | null };
type ClientRow = Nullable<ClientEntry>;

const text = (value: string | null) => value ?? '';
const orDefault = (value: string | null, fallback: string) => (value ? value : fallback);

function toEntry(row: ClientRow): ClientEntry {
  return {
    id: text(row.id),
    name: orDefault(row.name, UNNAMED_CLIENT),
    email: text(row.email),
    phone: text(row.phone),
    ice: text(row.ice),
    city: orDefault(row.city, DEFAULT_CITY),
    address: text(row.address),
    status: orDefault(row.status, ACTIVE_STATUS),
    commercial_id: row.commercial_id || null,
    commercial_name: row.commercial_name || null,
  };
}

// The filter: every row for an empty text, else the clients whose name contains it, case and accents
// aside, or whose ICE contains exactly the characters typed (an ICE is a number: folding would only let
// letters typed by mistake match). The two are searched apart, each as its own set of rows (`sides`), and
// the search index holds the runs of both apart: a side with a run of the text that few of its rows hold
// reads only the clients the run points at, while a side whose runs are all common ("003" in tax numbers
// padded with zeros) walks the list in its own order, where its matches fill a page soon, without folding
// or looking up anything for the other side. Parameters are bound in the order they first appear, which is
// how the bridge numbers them.
interface ClientFilter {
  /** Conditions on `clients c`; a client passes when it meets any of them. */
  sides: string[];
  values: string[];
}

async function filtered(filter: string): Promise<ClientFilter> {
  if (filter === '') return { sides: ['c.deleted_at IS NULL'], values: [] };
  const [nameRun, iceRun] = await Promise.all([
    narrowingRun('clients', filter),
    narrowingRun('client_ices', filter),
  ]);
  const values: string[] = [];
  const bind = (value: string) => `$${values.push(value)}`;
  const nameIndexed = nameRun === null ? '' : `${indexedRows('clients', 'c.id', bind(nameRun))} AND `;
  const name = `${nameIndexed}${foldedContains('c.name', bind(containsPattern(filter)))}`;
  const iceIndexed = iceRun === null ? '' : `${indexedRows('client_ices', 'c.id', bind(iceRun))} AND `;
  const ice = `${iceIndexed}c.ice <> '' AND instr(c.ice, ${bind(filter)}) > 0`;
  return { sides: [`c.deleted_at IS NULL AND ${name}`, `c.deleted_at IS NULL AND ${ice}`], values };
}

/** How many clients of the file (all workspaces, not deleted) pass `filter`. */
export async function countClients(filter: string): Promise<number> {
  const { sides, values } = await filtered(filter);
  const rows = sides.map((side) => `SELECT c.rowid FROM clients c WHERE ${side}`).join(' UNION ');
  const [row] = await select<{ count: unknown }>(`SELECT COUNT(*) AS count FROM (${rows})`, values);
  return numberColumn(row?.count);
}

const LIST_ORDER = 'ORDER BY c.name ASC, c.id ASC';

/**
 * `limit` clients passing `filter` from position `offset`, by name (then id, so that pages never overlap
 * when names repeat); a negative `limit` reads to the end. The representative is an outer join: a client
 * without one, or whose representative row is gone, is still listed.
 */
export async function clientsPage(filter: string, offset: number, limit: number): Promise<ClientEntry[]> {
  const { sides, values } = await filtered(filter);
  const bound: (string | number)[] = [...values];
  const bind = (value: number) => `$${bound.push(Math.trunc(value))}`;
  // The page is chosen on the sort keys alone; only its rows are then read in full with their
  // representative, rather than every matching row carried through the sort. With two sides, each gives
  // its first rows up to the end of the page, in list order, and the page is taken from those.
  let chosen: string;
  if (sides.length === 1) {
    chosen = `SELECT c.rowid AS row_id FROM clients c WHERE ${sides[0]}
               ${LIST_ORDER} LIMIT ${bind(limit)} OFFSET ${bind(offset)}`;
  } else {
    // Written into the text, a number of this module: a parameter here would come before the sides' own
    // parameters of the second side, and the bridge numbers them in the order they first appear.
    const through = limit < 0 ? -1 : Math.trunc(offset) + Math.trunc(limit);
    const firstRows = sides.map(
      (side) => `SELECT * FROM (SELECT c.rowid AS row_id, c.name, c.id FROM clients c WHERE ${side}
                                 ${LIST_ORDER} LIMIT ${through})`,
    );
    chosen = `SELECT row_id FROM (${firstRows.join(' UNION ')})
               ORDER BY name ASC, id ASC LIMIT ${bind(limit)} OFFSET ${bind(offset)}`;
  }
  const rows = await select<ClientRow>(
    `WITH page AS (${chosen})
     SELECT c.id, c.name, c.email, c.phone, c.ice, c.city, c.address, c.status, c.commercial_id,
            (SELECT co.name FROM commerciaux co WHERE co.id = c.commercial_id) AS commercial_name
       FROM page JOIN clients c ON c.rowid = page.row_id
      ${LIST_ORDER}`,
    bound,
  );
  return rows.map(toEntry);
}

/** The representatives a client may be given: the active, undeleted ones of `workspaceId`, by name. */
export async function loadRepresentativeOptions(workspaceId: string): Promise<RepresentativeOption[]> {
  const rows = await select<{ id: string; name: string | null; commission_rate: unknown }>(
    `SELECT id, name, commission_rate
       FROM commerciaux
      WHERE workspace_id = $1 AND is_active = 1 AND deleted_at IS NULL
      ORDER BY name ASC`,
    [workspaceId],
  );
  return rows.map((row) => ({
    id: row.id,
    name: text(row.name),
    commission_rate: numberColumn(row.commission_rate),
  }));
}

/** A draft for a new client: empty, in the default city, without a representative. */
export function emptyDraft(): ClientDraft {
  return { name: '', email: '', phone: '', ice: '', city: DEFAULT_CITY, address: '', commercialId: '' };
}

/** The form's starting values for editing `entry`. */
export function draftOf(entry: ClientEntry): ClientDraft {
  return {
    name: entry.name,
    email: entry.email,
    phone: entry.phone,
    ice: entry.ice,
    city: entry.city || DEFAULT_CITY,
    address: entry.address,
    commercialId: entry.commercial_id ?? '',
  };
}

export type SaveClientOutcome = WriteOutcome<'nameRequired'>;

/**
 * Creates (`editingId` null) or updates a client. Only an empty name is refused here: a name of blanks
 * is a name, and the e-mail field has already refused a malformed address. The database itself refuses a
 * second client with the same e-mail (the empty one included) for one user and workspace.
 */
export async function saveClient(
  draft: ClientDraft,
  editingId: string | null,
  workspaceId: string,
): Promise<SaveClientOutcome> {
  if (draft.name === '') return { ok: false, error: 'nameRequired' };
  // Only the columns this screen shows: the others belong to the cloud service and stay as they are.
  const fields = {
    name: draft.name,
    email: draft.email,
    phone: draft.phone,
    ice: draft.ice,
    city: draft.city,
    address: draft.address,
    commercial_id: draft.commercialId === '' ? null : draft.commercialId,
  };
  try {
    if (editingId !== null) await updateTracked('clients', editingId, fields);
    else {
      await insertTracked(
        'clients',
        { id: ids.clientId(), ...fields, status: ACTIVE_STATUS },
        { workspaceId },
      );
    }
  } catch (failure) {
    return { ok: false, error: 'failed', failure };
  }
  return { ok: true };
}

/**
 * Soft deletion: the row stays, marked, until synchronisation has sent it. Documents and payments keep
 * their reference to it. `updated_at` is left alone on purpose. A failure rejects.
 */
export async function deleteClient(id: string): Promise<void> {
  await softDeleteTracked('clients', id);
}
