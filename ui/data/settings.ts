// The interface's persistent preferences, kept in the web view's local storage (string values that
// survive restarts). Every key the interface uses is read and written here, so a stored value that some
// older build or a hand edit left behind falls back to the documented default instead of leaking through.

export type Language = 'fr' | 'en';
export type Theme = 'dark' | 'light' | 'system';
export type ReceiptWidth = 58 | 80;

export const SETTING_KEYS = {
  setupCompleted: 'zellivant:setup_completed',
  activeWorkspaceId: 'active_workspace_id',
  language: 'zellivant-lang',
  theme: 'zellivant-theme',
  receiptPrinterName: 'printer:receipt_name',
  receiptWidth: 'printer:receipt_width',
  lastSyncedAtPrefix: 'sync:last_synced_at:',
} as const;

export const DEFAULT_WORKSPACE_ID = 'default_workspace';

function defaultStorage(): Storage {
  return window.localStorage;
}

export class LocalSettings {
  private readonly storage: Storage;

  constructor(storage: Storage = defaultStorage()) {
    this.storage = storage;
  }

  /** True only once the first-run setup has stored "true". */
  get setupCompleted(): boolean {
    return this.storage.getItem(SETTING_KEYS.setupCompleted) === 'true';
  }

  markSetupCompleted(): void {
    this.storage.setItem(SETTING_KEYS.setupCompleted, 'true');
  }

  /** The workspace new rows belong to. */
  get activeWorkspaceId(): string {
    return this.storage.getItem(SETTING_KEYS.activeWorkspaceId) ?? DEFAULT_WORKSPACE_ID;
  }

  set activeWorkspaceId(id: string) {
    this.storage.setItem(SETTING_KEYS.activeWorkspaceId, id);
  }

  get language(): Language {
    return this.storage.getItem(SETTING_KEYS.language) === 'en' ? 'en' : 'fr';
  }

  set language(language: Language) {
    this.storage.setItem(SETTING_KEYS.language, language);
  }

  get theme(): Theme {
    const stored = this.storage.getItem(SETTING_KEYS.theme);
    return stored === 'light' || stored === 'system' ? stored : 'dark';
  }

  set theme(theme: Theme) {
    this.storage.setItem(SETTING_KEYS.theme, theme);
  }

  /** The chosen receipt printer, or null when none has been chosen. */
  get receiptPrinterName(): string | null {
    // The width buttons store the name beside the width, empty when no printer was picked yet.
    const stored = this.storage.getItem(SETTING_KEYS.receiptPrinterName);
    return stored === '' ? null : stored;
  }

  set receiptPrinterName(name: string) {
    this.storage.setItem(SETTING_KEYS.receiptPrinterName, name);
  }

  /** Receipt paper width in millimetres; anything but a stored "58" is the common 80 mm roll. */
  get receiptWidth(): ReceiptWidth {
    return this.storage.getItem(SETTING_KEYS.receiptWidth) === '58' ? 58 : 80;
  }

  set receiptWidth(width: ReceiptWidth) {
    this.storage.setItem(SETTING_KEYS.receiptWidth, String(width));
  }

  /** When `workspaceId` last synchronised, or null when it never has. */
  lastSyncedAt(workspaceId: string): string | null {
    return this.storage.getItem(SETTING_KEYS.lastSyncedAtPrefix + workspaceId);
  }

  setLastSyncedAt(workspaceId: string, at: string): void {
    this.storage.setItem(SETTING_KEYS.lastSyncedAtPrefix + workspaceId, at);
  }

  /**
   * Forgets who is signed in and where: the next start shows the first-run setup. Preferences (language,
   * theme, printer) and synchronisation watermarks stay, since they belong to the machine, not the session.
   */
  signOut(): void {
    this.storage.removeItem(SETTING_KEYS.setupCompleted);
    this.storage.removeItem(SETTING_KEYS.activeWorkspaceId);
  }
}
