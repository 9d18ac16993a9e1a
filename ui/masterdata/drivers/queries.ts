// The drivers screen's SQL: the list and the one write it makes, a new driver. Drivers are never edited
// or deleted here; changes to existing ones arrive through synchronisation.

import { foldForSearch } from '../../data/like';
import { select } from '../../data/sql';
import { insertTracked } from '../../data/tracked';

export interface DriverRow {
  id: string;
  name: string;
  /** Placeholder drivers created by synchronisation have neither phone nor plate. */
  phone: string | null;
  license_plate: string | null;
  is_active: number | null;
}

export interface NewDriver {
  name: string;
  phone: string;
  licensePlate: string;
}

/** Every driver that is not soft-deleted, of every workspace, by name. */
export function listDrivers(): Promise<DriverRow[]> {
  return select<DriverRow>(
    `SELECT id, name, phone, license_plate, is_active
       FROM livreurs
      WHERE deleted_at IS NULL
      ORDER BY name ASC`,
  );
}

/** The drivers whose name or plate contains `text`, ignoring case and accents; all for an empty text. */
export function filterDrivers(rows: readonly DriverRow[], text: string): readonly DriverRow[] {
  const needle = foldForSearch(text);
  if (needle === '') return rows;
  return rows.filter(
    (row) =>
      foldForSearch(row.name ?? '').includes(needle) ||
      foldForSearch(row.license_plate ?? '').includes(needle),
  );
}

/** True when one of the three fields is empty: nothing may be written then. */
export function isIncomplete(driver: NewDriver): boolean {
  return driver.name === '' || driver.phone === '' || driver.licensePlate === '';
}

/** Inserts the driver with the values exactly as typed (no trimming: the phone is free text). */
export async function createDriver(id: string, workspaceId: string, driver: NewDriver): Promise<void> {
  await insertTracked(
    'livreurs',
    { id, name: driver.name, phone: driver.phone, license_plate: driver.licensePlate, is_active: 1 },
    { workspaceId },
  );
}
