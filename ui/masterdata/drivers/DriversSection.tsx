// The delivery drivers: the list with its search, and the creation form shown in its place. The form
// keeps what was typed (and its error) when closed; only a successful save empties it. Drivers are only
// added here, never edited or deleted.

import type { JSX } from 'preact';
import { useState } from 'preact/hooks';

import { saveFailureText } from '../../common/saveFailure';
import { currentWorkspaceId } from '../../data/attribution';
import { ids } from '../../data/ids';
import { label, useLanguage } from '../../i18n/language';
import { ActiveBadge } from '../../common/ActiveBadge';
import { FormFrame } from '../../common/FormFrame';
import { ListScreenFrame, rowsTable } from '../../common/ListScreenFrame';
import { useFormFace } from '../../common/useFormFace';
import { useListScreen } from '../../common/useListScreen';
import { createDriver, filterDrivers, isIncomplete, listDrivers, type NewDriver } from './queries';
import { DRIVER_TEXTS } from './texts';

const emptyDriver = (): NewDriver => ({ name: '', phone: '', licensePlate: '' });

export function DriversSection(): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = DRIVER_TEXTS[lang];
  const list = useListScreen(listDrivers, 'Error fetching drivers from SQLite:');
  const form = useFormFace(emptyDriver, list.reload);
  const [search, setSearch] = useState('');

  const save = () =>
    form.submit(async () => {
      if (isIncomplete(form.draft)) return texts.fillAllFields;
      form.setBanner('');
      try {
        await createDriver(ids.driverId(), currentWorkspaceId(), form.draft);
      } catch (failure) {
        return saveFailureText(failure, texts.saveError, 'sentenceAndCause');
      }
      return null;
    });

  return (
    <ListScreenFrame
      screen="drivers"
      form={
        form.isOpen ? (
          <DriverForm
            draft={form.draft}
            banner={form.banner}
            saving={form.saving}
            onChange={form.setDraft}
            onSubmit={() => void save()}
            onClose={form.close}
          />
        ) : null
      }
      title={label(t, 'navDrivers', texts.title)}
      subtitle={texts.subtitle}
      addLabel={texts.add}
      addAction="add-driver"
      // Reopened as it was left: the typed values and the banner survive closing.
      onAdd={() => form.open()}
      filter={search}
      filterPlaceholder={texts.searchPlaceholder}
      onFilter={setSearch}
      reloadLabel={label(t, 'retry', texts.refresh)}
      loading={list.loading}
      onReload={() => void list.reload()}
      table={{
        ...rowsTable(filterDrivers(list.rows, search)),
        columns: [
          { header: label(t, 'labelDriverName', texts.columnName), width: '32%' },
          { header: label(t, 'labelDriverPhone', texts.columnPhone), width: '24%' },
          { header: label(t, 'labelDriverLicensePlate', texts.columnPlate), width: '24%' },
          { header: label(t, 'labelDriverStatus', texts.columnStatus), width: '20%' },
        ],
        rowKey: (driver) => driver.id,
        rowAttributes: (driver) => ({ 'data-driver-id': driver.id }),
        renderCells: (driver) => (
          <>
            <td>{driver.name}</td>
            <td>{driver.phone}</td>
            <td>{driver.license_plate}</td>
            <td>
              <ActiveBadge
                active={Boolean(driver.is_active)}
                activeLabel={t.driverActif}
                inactiveLabel={t.driverInactif}
                inactiveTone="red"
              />
            </td>
          </>
        ),
      }}
      emptyText={texts.noDrivers}
    />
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
  const { lang } = useLanguage();
  const texts = DRIVER_TEXTS[lang];
  const field = (key: keyof NewDriver, text: string, placeholder: string) => (
    <label class="ui-field">
      {text}
      <input
        class="ui-input"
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
    <FormFrame
      kind="driver"
      title={texts.formTitle}
      banner={banner}
      saving={saving}
      cancelLabel={texts.cancel}
      submitLabel={texts.save}
      onSubmit={onSubmit}
      onClose={onClose}
    >
      {field('name', texts.nameField, texts.namePlaceholder)}
      {field('phone', texts.phoneField, texts.phonePlaceholder)}
      {field('licensePlate', texts.plateField, texts.platePlaceholder)}
    </FormFrame>
  );
}
