// The delivery drivers: the list with its search, and the creation form shown in its place. The form
// keeps what was typed (and its error) when closed; only a successful save empties it.

import '../common/list-screen.css';

import { X } from 'lucide-preact';
import type { JSX } from 'preact';
import { useCallback, useEffect, useId, useRef, useState } from 'preact/hooks';

import { currentWorkspaceId } from '../../data/attribution';
import { ids } from '../../data/ids';
import { errorText } from '../../data/invoke';
import { label, useLanguage } from '../../i18n/language';
import {
  createDriver,
  type DriverRow,
  filterDrivers,
  isIncomplete,
  listDrivers,
  type NewDriver,
} from './queries';
import { DRIVER_TEXTS } from './texts';

const EMPTY_DRIVER: NewDriver = { name: '', phone: '', licensePlate: '' };

export function DriversSection(): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = DRIVER_TEXTS[lang];
  const [drivers, setDrivers] = useState<readonly DriverRow[]>([]);
  const [loading, setLoading] = useState(false);
  const [search, setSearch] = useState('');
  const [formOpen, setFormOpen] = useState(false);
  const [draft, setDraft] = useState<NewDriver>(EMPTY_DRIVER);
  const [banner, setBanner] = useState('');
  const [saving, setSaving] = useState(false);

  // Only the newest load may replace the rows, so a slow earlier read never overwrites a later one.
  const loadSequence = useRef(0);
  const load = useCallback(async () => {
    const sequence = ++loadSequence.current;
    setLoading(true);
    try {
      const rows = await listDrivers();
      if (sequence === loadSequence.current) setDrivers(rows);
    } catch (failure) {
      // The list keeps the rows it showed.
      console.error('Error fetching drivers from SQLite:', failure);
    } finally {
      if (sequence === loadSequence.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const save = async () => {
    if (isIncomplete(draft)) {
      setBanner(texts.fillAllFields);
      return;
    }
    setBanner('');
    setSaving(true);
    try {
      await createDriver(ids.driverId(), currentWorkspaceId(), draft);
    } catch (failure) {
      setBanner(errorText(failure) || texts.saveError);
      return;
    } finally {
      setSaving(false);
    }
    await load();
    setFormOpen(false);
    setDraft(EMPTY_DRIVER);
  };

  if (formOpen) {
    return (
      <div class="md-screen drivers-screen">
        <DriverForm
          draft={draft}
          banner={banner}
          saving={saving}
          onChange={setDraft}
          onSubmit={() => void save()}
          onClose={() => setFormOpen(false)}
        />
      </div>
    );
  }

  const shown = filterDrivers(drivers, search);
  return (
    <div class="md-screen drivers-screen">
      <div class="md-header">
        <div>
          <h2 class="md-title">{label(t, 'navDrivers', texts.title)}</h2>
          <p class="md-subtitle">{texts.subtitle}</p>
        </div>
        <button
          type="button"
          class="widget-button widget-button-primary"
          onClick={() => setFormOpen(true)}
        >{`+ ${texts.add}`}</button>
      </div>
      <div class="md-toolbar">
        <input
          class="md-input md-search"
          type="search"
          aria-label={texts.searchPlaceholder}
          placeholder={texts.searchPlaceholder}
          value={search}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
        <button type="button" class="widget-button" disabled={loading} onClick={() => void load()}>
          {label(t, 'retry', texts.refresh)}
        </button>
      </div>
      <div class="md-table-frame">
        <table class="md-table">
          <thead>
            <tr>
              <th>{label(t, 'labelDriverName', texts.columnName)}</th>
              <th>{label(t, 'labelDriverPhone', texts.columnPhone)}</th>
              <th>{label(t, 'labelDriverLicensePlate', texts.columnPlate)}</th>
              <th>{label(t, 'labelDriverStatus', texts.columnStatus)}</th>
            </tr>
          </thead>
          <tbody>
            {shown.length === 0 ? (
              <tr>
                <td class="md-empty" colSpan={4}>
                  {texts.noDrivers}
                </td>
              </tr>
            ) : (
              shown.map((driver) => (
                <tr key={driver.id} data-driver-id={driver.id}>
                  <td>{driver.name}</td>
                  <td>{driver.phone}</td>
                  <td>{driver.license_plate}</td>
                  <td>
                    {driver.is_active ? (
                      <span class="md-badge md-badge-green">{t.driverActif}</span>
                    ) : (
                      <span class="md-badge md-badge-red">{t.driverInactif}</span>
                    )}
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </div>
  );
}

interface DriverFormProps {
  draft: NewDriver;
  banner: string;
  saving: boolean;
  onChange: (draft: NewDriver) => void;
  onSubmit: () => void;
  onClose: () => void;
}

function DriverForm({ draft, banner, saving, onChange, onSubmit, onClose }: DriverFormProps): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = DRIVER_TEXTS[lang];
  const titleId = useId();
  const field = (key: keyof NewDriver, text: string, placeholder: string) => (
    <label class="md-field">
      {text}
      <input
        class="md-input"
        name={key}
        type="text"
        required
        placeholder={placeholder}
        value={draft[key]}
        onInput={(event) => onChange({ ...draft, [key]: event.currentTarget.value })}
      />
    </label>
  );

  return (
    <form
      class="md-form driver-form"
      aria-labelledby={titleId}
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <header class="md-form-header">
        <h2 id={titleId} class="md-form-title">
          {texts.formTitle}
        </h2>
        <button
          type="button"
          class="widget-icon-button"
          aria-label={t.closeLabel}
          title={t.closeLabel}
          onClick={onClose}
        >
          <X size={18} aria-hidden="true" />
        </button>
      </header>
      {banner !== '' && (
        <p class="md-banner" role="alert">
          {banner}
        </p>
      )}
      <div class="md-fields">
        {field('name', texts.nameField, texts.namePlaceholder)}
        {field('phone', texts.phoneField, texts.phonePlaceholder)}
        {field('licensePlate', texts.plateField, texts.platePlaceholder)}
      </div>
      <div class="md-form-actions">
        <button type="button" class="widget-button" onClick={onClose}>
          {texts.cancel}
        </button>
        <button type="submit" class="widget-button widget-button-primary" disabled={saving}>
          {texts.save}
        </button>
      </div>
    </form>
  );
}
