// The client form: the fields in pairs, the representative picker, and the error line above them. It only
// edits the draft it is given; saving is the section's.

import { X } from 'lucide-preact';
import type { JSX } from 'preact';
import { useId } from 'preact/hooks';

import { useLanguage } from '../../i18n/language';
import { SearchableSelect, type SelectOption } from '../../widgets/SearchableSelect';
import { ratePercentText } from '../common/format';
import { CLIENT_PLACEHOLDERS } from './texts';
import type { ClientDraft, RepresentativeOption } from './queries';

export interface ClientFormProps {
  draft: ClientDraft;
  onChange: (draft: ClientDraft) => void;
  isEdit: boolean;
  representatives: readonly RepresentativeOption[];
  error: string;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function ClientForm({
  draft,
  onChange,
  isEdit,
  representatives,
  error,
  saving,
  onSubmit,
  onClose,
}: ClientFormProps) {
  const { t } = useLanguage();
  const idPrefix = useId();
  const fieldId = (name: string) => `${idPrefix}-${name}`;
  const set = (name: keyof ClientDraft) => (event: Event) =>
    onChange({ ...draft, [name]: (event.currentTarget as HTMLInputElement).value });

  const options: SelectOption[] = [
    { value: '', label: `-- ${t.none} --` },
    ...representatives.map((rep) => ({
      value: rep.id,
      label: rep.name,
      secondaryLabel: ratePercentText(rep.commission_rate),
    })),
  ];

  // Each input is written out so that its type (text, tel, email) stays a literal the browser acts on.
  const input = (name: Exclude<keyof ClientDraft, 'commercialId'>) => ({
    id: fieldId(name),
    name,
    class: 'md-input',
    value: draft[name],
    onInput: set(name),
  });
  const field = (name: string, label: string, control: JSX.Element) => (
    <label class="md-field" for={fieldId(name)}>
      {label}
      {control}
    </label>
  );

  return (
    <form
      class="md-form"
      data-form="client"
      onSubmit={(event) => {
        event.preventDefault();
        if (!saving) onSubmit();
      }}
    >
      <div class="md-form-header">
        <h2 class="md-form-title">{isEdit ? t.editOfflineClient : t.addOfflineClient}</h2>
        <button
          type="button"
          class="widget-icon-button"
          aria-label={t.closeLabel}
          title={t.closeLabel}
          onClick={onClose}
        >
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      {error !== '' && (
        <p class="md-banner" role="alert">
          {error}
        </p>
      )}
      <div class="md-fields">
        {field('name', t.clientNameLabel, <input type="text" aria-required="true" {...input('name')} />)}
        {field(
          'ice',
          t.complianceInfo,
          <input type="text" placeholder={CLIENT_PLACEHOLDERS.ice} {...input('ice')} />,
        )}
        {field(
          'phone',
          t.labelClientPhone,
          <input type="tel" placeholder={CLIENT_PLACEHOLDERS.phone} {...input('phone')} />,
        )}
        {field(
          'email',
          t.labelCommercialEmail,
          <input type="email" placeholder={CLIENT_PLACEHOLDERS.email} {...input('email')} />,
        )}
        {field(
          'city',
          t.city,
          <input type="text" placeholder={CLIENT_PLACEHOLDERS.city} {...input('city')} />,
        )}
        {field(
          'address',
          t.labelAddress,
          <input type="text" placeholder={CLIENT_PLACEHOLDERS.address} {...input('address')} />,
        )}
        <div class="md-field md-field-wide">
          <label for={fieldId('commercial')}>{t.labelCommercial}</label>
          <SearchableSelect
            id={fieldId('commercial')}
            options={options}
            value={draft.commercialId}
            onChange={(commercialId) => onChange({ ...draft, commercialId })}
            placeholder={t.placeholderSelectCommercial}
          />
        </div>
      </div>
      <div class="md-form-actions">
        <button type="button" class="widget-button" onClick={onClose}>
          {t.cancelLabel}
        </button>
        <button type="submit" class="widget-button widget-button-primary" disabled={saving}>
          {isEdit ? t.saveChanges : t.saveOfflineClient}
        </button>
      </div>
    </form>
  );
}
