// The representative form's fields: name, default rate as a percentage, contacts and the active check box.
// It only edits the draft it is given; saving is the section's.

import { useId } from 'preact/hooks';

import { useLanguage } from '../../i18n/language';
import { FormFrame } from '../../common/FormFrame';
import type { RepresentativeDraft } from './queries';
import { REPRESENTATIVE_PLACEHOLDERS } from './texts';

export interface RepresentativeFormProps {
  draft: RepresentativeDraft;
  onChange: (draft: RepresentativeDraft) => void;
  isEdit: boolean;
  banner: string;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function RepresentativeForm({
  draft,
  onChange,
  isEdit,
  banner,
  saving,
  onSubmit,
  onClose,
}: RepresentativeFormProps) {
  const { t } = useLanguage();
  const idPrefix = useId();
  const fieldId = (name: string) => `${idPrefix}-${name}`;
  const text = (name: 'name' | 'ratePercent' | 'email' | 'phone') => ({
    id: fieldId(name),
    name,
    class: 'ui-input',
    value: draft[name],
    onInput: (event: Event) =>
      onChange({ ...draft, [name]: (event.currentTarget as HTMLInputElement).value }),
  });

  return (
    <FormFrame
      kind="commercial"
      title={isEdit ? t.editOfflineSalesRep : t.addNewOfflineSalesRep}
      banner={banner}
      saving={saving}
      cancelLabel={t.cancelLabel}
      submitLabel={isEdit ? t.saveChanges : t.saveOfflineSalesRep}
      onSubmit={onSubmit}
      onClose={onClose}
    >
      <label class="ui-field" for={fieldId('name')}>
        {t.salesRepNameRequiredLabel}
        <input
          type="text"
          aria-required="true"
          placeholder={REPRESENTATIVE_PLACEHOLDERS.name}
          {...text('name')}
        />
      </label>
      <label class="ui-field" for={fieldId('ratePercent')}>
        {t.defaultCommissionLabel}
        <input
          type="number"
          min={0}
          max={100}
          step={0.1}
          {...text('ratePercent')}
          // A 0 would only be typed over, so it goes; any other value is selected for replacement.
          onFocus={(event) => {
            const input = event.currentTarget;
            if (Number(input.value) === 0) onChange({ ...draft, ratePercent: '' });
            else input.select();
          }}
        />
      </label>
      <label class="ui-field" for={fieldId('email')}>
        {t.labelCommercialEmail}
        <input type="email" placeholder={REPRESENTATIVE_PLACEHOLDERS.email} {...text('email')} />
      </label>
      <label class="ui-field" for={fieldId('phone')}>
        {t.labelCommercialPhone}
        <input type="tel" placeholder={REPRESENTATIVE_PLACEHOLDERS.phone} {...text('phone')} />
      </label>
      <label class="ui-check ui-field-wide">
        <input
          type="checkbox"
          name="isActive"
          checked={draft.isActive}
          onChange={(event) => onChange({ ...draft, isActive: event.currentTarget.checked })}
        />
        {t.activeAllowAssignments}
      </label>
    </FormFrame>
  );
}
