// The settings section: the user's profile, the company identity printed on documents, and the receipt
// printer, as three tabs over one status line. All three panels stay mounted (the closed ones hidden),
// so text typed in one tab is still there after a look at another.

import './settings.css';

import { Building2, DatabaseBackup, Printer, UserRound } from 'lucide-preact';
import type { JSX } from 'preact';
import { useId, useRef, useState } from 'preact/hooks';

import { LocalSettings } from '../../data/settings';
import { type DictionaryKey, label, useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../SectionOutlet';
import { BackupsTab } from './BackupsTab';
import { CompanyTab } from './CompanyTab';
import { PrinterTab } from './PrinterTab';
import { ProfileTab } from './ProfileTab';
import { type TabContext, useStatusLine } from './status';

type TabId = 'profile' | 'company' | 'printer' | 'backups';

const TABS: readonly { id: TabId; labelKey: DictionaryKey; icon: typeof Printer }[] = [
  { id: 'profile', labelKey: 'tabUserProfile', icon: UserRound },
  { id: 'company', labelKey: 'tabCompanyInfo', icon: Building2 },
  { id: 'printer', labelKey: 'tabReceiptPrinter', icon: Printer },
  { id: 'backups', labelKey: 'tabBackups', icon: DatabaseBackup },
];

/** The tab an arrow, Home or End key moves to from `index`, or null for other keys. */
function tabIndexAfterKey(key: string, index: number): number | null {
  const last = TABS.length - 1;
  switch (key) {
    case 'ArrowRight':
      return index === last ? 0 : index + 1;
    case 'ArrowLeft':
      return index === 0 ? last : index - 1;
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return null;
  }
}

export function SettingsSection({ workspaceId, onSave }: SectionInputs): JSX.Element {
  const { t } = useLanguage();
  const [settings] = useState(() => new LocalSettings());
  const [open, setOpen] = useState<TabId>('profile');
  const [busy, setBusy] = useState(false);
  const [line, status] = useStatusLine();
  const tabRefs = useRef<(HTMLButtonElement | null)[]>([]);
  const ids = useId();

  const openTab = (id: TabId) => {
    if (id === open) return;
    status.clear();
    setOpen(id);
  };

  const onTabKey = (event: KeyboardEvent, index: number) => {
    const next = tabIndexAfterKey(event.key, index);
    const tab = next === null ? undefined : TABS[next];
    if (next === null || tab === undefined) return;
    event.preventDefault();
    openTab(tab.id);
    tabRefs.current[next]?.focus();
  };

  const context: TabContext = { busy, setBusy, status };
  const panels: Record<TabId, JSX.Element> = {
    profile: <ProfileTab {...context} workspaceId={workspaceId} onSave={onSave} />,
    company: <CompanyTab {...context} workspaceId={workspaceId} onSave={onSave} />,
    printer: <PrinterTab {...context} workspaceId={workspaceId} settings={settings} />,
    backups: <BackupsTab {...context} />,
  };

  return (
    <div class="settings-section" aria-busy={busy}>
      <div class="settings-heading">
        <h1 class="settings-title section-title">{label(t, 'localSettingsTitle', 'Settings')}</h1>
        <p class="settings-muted">{label(t, 'localSettingsSubtitle')}</p>
      </div>

      <div class="settings-tabs" role="tablist" aria-label={label(t, 'localSettingsTitle', 'Settings')}>
        {TABS.map((tab, index) => {
          const Icon = tab.icon;
          const selected = tab.id === open;
          return (
            <button
              key={tab.id}
              ref={(element) => {
                tabRefs.current[index] = element;
              }}
              type="button"
              role="tab"
              id={`${ids}-tab-${tab.id}`}
              aria-selected={selected}
              aria-controls={`${ids}-panel-${tab.id}`}
              tabIndex={selected ? 0 : -1}
              class={`settings-tab${selected ? ' settings-tab-selected' : ''}`}
              data-settings-tab={tab.id}
              onClick={() => openTab(tab.id)}
              onKeyDown={(event) => onTabKey(event, index)}
            >
              <Icon size={16} aria-hidden="true" />
              <span>{label(t, tab.labelKey)}</span>
            </button>
          );
        })}
      </div>

      {line.success !== '' && (
        <p class="settings-status settings-status-success" role="status" data-settings-success>
          {line.success}
        </p>
      )}
      {line.error !== '' && (
        <p class="settings-status settings-status-error" role="alert" data-settings-error>
          {line.error}
        </p>
      )}

      {TABS.map((tab) => (
        <div
          key={tab.id}
          role="tabpanel"
          id={`${ids}-panel-${tab.id}`}
          aria-labelledby={`${ids}-tab-${tab.id}`}
          hidden={tab.id !== open}
          tabIndex={0}
        >
          {panels[tab.id]}
        </div>
      ))}
    </div>
  );
}
