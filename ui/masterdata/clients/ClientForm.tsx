// The client form's fields: contacts in pairs and the representative picker. It only edits the draft it
// is given; saving is the section's.

import type { JSX } from 'preact';
import { useId } from 'preact/hooks';

import { useLanguage } from '../../i18n/language';
import { SearchableSelect, type SelectOption } from '../../widgets/SearchableSelect';
import { FormFrame } from '../../common/FormFrame';
import { percentText } from '../../common/format';
import { CLIENT_PLACEHOLDERS } from './texts';
import type { ClientDraft, RepresentativeOption } from './queries';

export interface ClientFormProps {
  draft: ClientDraft;
  onChange: (draft: ClientDraft) => void;
  isEdit: boolean;
  representatives: readonly RepresentativeOption[];
  banner: string;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function ClientForm({
  draft,
  onChange,
  isEdit,
  representatives,
  banner,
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
      secondaryLabel: percentText(rep.commission_rate, 1),
    })),
  ];

  // Each input is written out so that its type (text, tel, email) stays a literal the browser acts on.
  const input = (name: Exclude<keyof ClientDraft, 'commercialId'>) => ({
    id: fieldId(name),
    name,
    class: 'ui-input',
    value: draft[name],
    onInput: set(name),
  });
  const field = (name: string, label: string, control: JSX.Element) => (
    <label class="ui-field" for={fieldId(name)}>
      {label}
      {control}
    </label>
  );

  return (
    <FormFrame
      kind="client"
      title={isEdit ? t.editOfflineClient : t.addOfflineClient}
      banner={banner}
      saving={saving}
      cancelLabel={t.cancelLabel}
      submitLabel={isEdit ? t.saveChanges : t.saveOfflineClient}
      onSubmit={onSubmit}
      onClose={onClose}
    >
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
      {field('city', t.city, <input type="text" placeholder={CLIENT_PLACEHOLDERS.city} {...input('city')} />)}
      {field(
        'address',
        t.labelAddress,
        <input type="text" placeholder={CLIENT_PLACEHOLDERS.address} {...input('address')} />,
      )}
      <div class="ui-field ui-field-wide">
        <label for={fieldId('commercial')}>{t.labelCommercial}</label>
        <SearchableSelect
          id={fieldId('commercial')}
          options={options}
          value={draft.commercialId}
          onChange={(commercialId) => onChange({ ...draft, commercialId })}
          placeholder={t.placeholderSelectCommercial}
        />
      </div>
    </FormFrame>
  );
}
