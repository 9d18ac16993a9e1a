import { describe, expect, it } from 'vitest';

import { MemoryStorage } from '../testing/memoryStorage';
import { LocalSettings } from './settings';

const read = (stored: Record<string, string>) => new LocalSettings(new MemoryStorage(stored));

describe('LocalSettings reads', () => {
  it('gives the defaults on an empty storage', () => {
    const settings = read({});
    expect({
      setupCompleted: settings.setupCompleted,
      activeWorkspaceId: settings.activeWorkspaceId,
      language: settings.language,
      theme: settings.theme,
      receiptPrinterName: settings.receiptPrinterName,
      receiptWidth: settings.receiptWidth,
      lastSyncedAt: settings.lastSyncedAt('ws-1'),
    }).toEqual({
      setupCompleted: false,
      activeWorkspaceId: 'default_workspace',
      language: 'fr',
      theme: 'dark',
      receiptPrinterName: null,
      receiptWidth: 80,
      lastSyncedAt: null,
    });
  });

  it.each([
    {
      key: 'zellivant:setup_completed',
      stored: 'true',
      read: (s: LocalSettings) => s.setupCompleted,
      expected: true,
    },
    {
      key: 'zellivant:setup_completed',
      stored: 'TRUE',
      read: (s: LocalSettings) => s.setupCompleted,
      expected: false,
    },
    {
      key: 'zellivant:setup_completed',
      stored: '1',
      read: (s: LocalSettings) => s.setupCompleted,
      expected: false,
    },
    {
      key: 'active_workspace_id',
      stored: 'ws-42',
      read: (s: LocalSettings) => s.activeWorkspaceId,
      expected: 'ws-42',
    },
    { key: 'zellivant-lang', stored: 'en', read: (s: LocalSettings) => s.language, expected: 'en' },
    { key: 'zellivant-lang', stored: 'EN', read: (s: LocalSettings) => s.language, expected: 'fr' },
    { key: 'zellivant-lang', stored: 'en-GB', read: (s: LocalSettings) => s.language, expected: 'fr' },
    { key: 'zellivant-theme', stored: 'light', read: (s: LocalSettings) => s.theme, expected: 'light' },
    { key: 'zellivant-theme', stored: 'system', read: (s: LocalSettings) => s.theme, expected: 'system' },
    { key: 'zellivant-theme', stored: 'sepia', read: (s: LocalSettings) => s.theme, expected: 'dark' },
    {
      key: 'printer:receipt_name',
      stored: 'TM-T20',
      read: (s: LocalSettings) => s.receiptPrinterName,
      expected: 'TM-T20',
    },
    // Stored beside a width picked before any printer: no printer is chosen.
    {
      key: 'printer:receipt_name',
      stored: '',
      read: (s: LocalSettings) => s.receiptPrinterName,
      expected: null,
    },
    { key: 'printer:receipt_width', stored: '58', read: (s: LocalSettings) => s.receiptWidth, expected: 58 },
    {
      key: 'printer:receipt_width',
      stored: '58mm',
      read: (s: LocalSettings) => s.receiptWidth,
      expected: 80,
    },
    { key: 'printer:receipt_width', stored: '112', read: (s: LocalSettings) => s.receiptWidth, expected: 80 },
    {
      key: 'sync:last_synced_at:ws-1',
      stored: '2026-01-14T23:30:00.123Z',
      read: (s: LocalSettings) => s.lastSyncedAt('ws-1'),
      expected: '2026-01-14T23:30:00.123Z',
    },
    {
      key: 'sync:last_synced_at:ws-2',
      stored: '2026-01-14T23:30:00.123Z',
      read: (s: LocalSettings) => s.lastSyncedAt('ws-1'),
      expected: null,
    },
  ])('$key = "$stored" reads as $expected', ({ key, stored, read: get, expected }) => {
    expect(get(read({ [key]: stored }))).toBe(expected);
  });
});

describe('LocalSettings writes', () => {
  it('stores the texts the rest of the interface and older builds read', () => {
    const storage = new MemoryStorage();
    const settings = new LocalSettings(storage);
    settings.markSetupCompleted();
    settings.activeWorkspaceId = 'ws-42';
    settings.language = 'en';
    settings.theme = 'system';
    settings.receiptPrinterName = 'TM-T20';
    settings.receiptWidth = 58;
    settings.setLastSyncedAt('ws-42', '2026-01-14T23:30:00.123Z');
    expect(storage.snapshot()).toEqual({
      'zellivant:setup_completed': 'true',
      active_workspace_id: 'ws-42',
      'zellivant-lang': 'en',
      'zellivant-theme': 'system',
      'printer:receipt_name': 'TM-T20',
      'printer:receipt_width': '58',
      'sync:last_synced_at:ws-42': '2026-01-14T23:30:00.123Z',
    });
  });

  it('sign-out removes exactly the setup flag and the active workspace', () => {
    const kept = {
      'zellivant-lang': 'en',
      'zellivant-theme': 'light',
      'printer:receipt_name': 'TM-T20',
      'printer:receipt_width': '58',
      'sync:last_synced_at:ws-42': '2026-01-14T23:30:00.123Z',
      'unrelated-key': 'x',
    };
    const storage = new MemoryStorage({
      ...kept,
      'zellivant:setup_completed': 'true',
      active_workspace_id: 'ws-42',
    });
    new LocalSettings(storage).signOut();
    expect(storage.snapshot()).toEqual(kept);
  });
});
