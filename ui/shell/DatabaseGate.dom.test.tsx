// @vitest-environment happy-dom
// The gate and its error screen against the real SQL bridge, on data files the host refuses.

import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import {
  copyFileSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  unlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { LocalSettings } from '../data/settings';
import { resetSharedHandle } from '../data/sql';
import { LanguageProvider } from '../i18n/language';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { MemoryStorage } from '../testing/memoryStorage';
import { DatabaseGate } from './DatabaseGate';
import { ThemeProvider } from './theme';

let scratch: string;
let database: string;
let container: HTMLElement;
let harness: Harness | undefined;

async function until<T>(probe: () => T | null | undefined, what: string): Promise<T> {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const found = probe();
    if (found !== null && found !== undefined) return found;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}: ${container.innerHTML}`);
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

const find = (selector: string) => container.querySelector<HTMLElement>(selector);

/** Starts a harness on the profile and shows the main face behind the gate, in `lang`. */
async function mount(lang: 'fr' | 'en'): Promise<void> {
  harness = await startHarness({ configHome: join(scratch, 'config'), window });
  const settings = new LocalSettings(new MemoryStorage({ 'zellivant-lang': lang }));
  await act(() => {
    render(
      <ThemeProvider settings={settings}>
        <LanguageProvider settings={settings}>
          <DatabaseGate openFirst>
            <p id="main-face">open</p>
          </DatabaseGate>
        </LanguageProvider>
      </ThemeProvider>,
      container,
    );
  });
}

async function unmount(): Promise<void> {
  await act(() => render(null, container));
  await harness?.stop();
  harness = undefined;
}

beforeEach(() => {
  resetSharedHandle();
  scratch = mkdtempSync(join(tmpdir(), 'zellivant-gate-'));
  database = join(scratch, 'config', 'com.zellivant.desktop', 'local_erp.db');
  mkdirSync(join(scratch, 'config', 'com.zellivant.desktop'), { recursive: true });
  container = document.createElement('div');
  document.body.appendChild(container);
});

afterEach(async () => {
  await unmount();
  container.remove();
  rmSync(scratch, { recursive: true, force: true });
});

describe.skipIf(!harnessAvailable())('a data file the host refuses', () => {
  it.each([
    {
      file: 'random bytes',
      bytes: randomBytes(8192),
      lang: 'fr' as const,
      title: "Ce fichier n'est pas une base de données Zellivant lisible",
      message: 'file is not a database',
    },
    {
      file: 'a zero-length file',
      bytes: Buffer.alloc(0),
      lang: 'en' as const,
      title: 'The data file is empty',
      message: 'file is empty (0 bytes)',
    },
  ])('$file: says why in $lang, names the file, and opens after a good file and Retry', async (row) => {
    writeFileSync(database, row.bytes);
    await mount(row.lang);

    await until(() => find('[data-database-error]'), 'the error screen');
    expect(find('#main-face')).toBeNull();
    expect(find('.database-error-title')?.textContent).toBe(row.title);
    expect(find('[data-database-path]')?.textContent).toBe(database);
    expect(find('[data-database-message]')?.textContent).toBe(row.message);
    expect(find('[data-database-backup]')).toBeNull();
    expect(readFileSync(database).equals(row.bytes)).toBe(true);

    // Retried before anything changed: the screen stays and says so.
    find('[data-action="retry"]')?.click();
    await until(() => find('[role="status"]'), 'the still-failing note');

    unlinkSync(database);
    find('[data-action="retry"]')?.click();
    await until(() => find('#main-face'), 'the main face');
    expect(find('[data-database-error]')).toBeNull();
  });

  it('names the newest copy when a newer build wrote the file', async () => {
    await mount('en');
    await until(() => find('#main-face'), 'the main face on a fresh file');
    await unmount();
    resetSharedHandle();
    execFileSync('sqlite3', [
      database,
      "INSERT INTO migration_ledger (version, description, success, checksum, execution_time) VALUES (99, 'newer', 1, x'00', 1)",
    ]);
    copyFileSync(database, `${database}.before-v4`);

    await mount('en');
    await until(() => find('[data-database-error]'), 'the error screen');
    expect(find('.database-error-title')?.textContent).toBe(
      'This file was made by a newer version of Zellivant',
    );
    expect(find('[data-database-backup]')?.textContent).toBe(`${database}.before-v4`);
    expect(find('[data-database-message]')?.textContent).toBe(
      'migration 99 was previously applied but is missing in the resolved migrations',
    );
  });
});
