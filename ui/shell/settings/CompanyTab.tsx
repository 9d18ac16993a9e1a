// The company identity printed on documents: name, contacts, Moroccan tax identifiers, bank details and
// logo of the current workspace.

import { Building2, Landmark, Save, ShieldCheck } from 'lucide-preact';
import type { JSX, TargetedInputEvent } from 'preact';
import { useEffect, useId, useState } from 'preact/hooks';

import { type DictionaryKey, type Lang, label, useLanguage } from '../../i18n/language';
import { initialOf } from '../../widgets/initial';
import { ImageField } from './ImageField';
import {
  EMPTY_IDENTITY as EMPTY_COMPANY,
  loadIdentity as loadCompany,
  saveIdentity as saveCompany,
  type WorkspaceIdentity as CompanyDetails,
} from '../../company/identity';
import { DIGIT_FIELD_CAPS, type DigitField, digitsFor } from './rules';
import type { TabContext } from './status';

export const COMPANY_SAVED_TEXT = 'Workspace configurations saved successfully!';

type TextColumn = Exclude<keyof CompanyDetails, 'avatar'>;

interface FieldSpec {
  column: TextColumn;
  labelKey: DictionaryKey;
  placeholder?: string | Record<Lang, string>;
  type?: 'email' | 'tel';
  required?: boolean;
  wide?: boolean;
}

const LANDLINE = '05 XX XX XX XX';

const IDENTITY_FIELDS: readonly FieldSpec[] = [
  { column: 'name', labelKey: 'companyNameLabel', required: true, wide: true },
  { column: 'email', labelKey: 'workEmailLabel', type: 'email', placeholder: 'contact@atlas-negoce.ma' },
  { column: 'phone', labelKey: 'phoneLabel', type: 'tel', placeholder: LANDLINE },
  { column: 'gsm', labelKey: 'gsmLabel', type: 'tel', placeholder: '06 XX XX XX XX' },
  { column: 'fax', labelKey: 'faxLabel', type: 'tel', placeholder: LANDLINE },
  { column: 'address', labelKey: 'headquartersAddressLabel', wide: true },
  { column: 'city', labelKey: 'cityLabel' },
];

const COMPLIANCE_FIELDS: readonly FieldSpec[] = [
  { column: 'ice', labelKey: 'iceLabel', placeholder: '000000000000000' },
  {
    column: 'identifiantFiscal',
    labelKey: 'ifLabel',
    placeholder: { fr: 'Identifiant Fiscal', en: 'Tax ID' },
  },
  {
    column: 'registreCommerce',
    labelKey: 'rcLabel',
    placeholder: { fr: 'N° RC & Ville', en: 'RC No. & City' },
  },
  {
    column: 'taxeProfessionnelle',
    labelKey: 'tpLabel',
    placeholder: { fr: 'N° Patente', en: 'License No.' },
  },
  { column: 'cnss', labelKey: 'cnssLabel', placeholder: { fr: 'N° CNSS', en: 'CNSS No.' } },
];

const BANK_FIELDS: readonly FieldSpec[] = [
  {
    column: 'bankAccount',
    labelKey: 'bankAccountLabel',
    wide: true,
    placeholder: {
      fr: 'Ex: Nom de Banque — 007 810 0000000000000000 00',
      en: 'e.g. Bank Name — 007 810 0000000000000000 00',
    },
  },
];

function isDigitField(column: TextColumn): column is DigitField {
  return column in DIGIT_FIELD_CAPS;
}

export function CompanyTab(props: TabContext & { workspaceId: string; onSave: () => void }): JSX.Element {
  const { t, lang } = useLanguage();
  const { busy, setBusy, status, workspaceId, onSave } = props;
  const [company, setCompany] = useState<CompanyDetails>(EMPTY_COMPANY);
  const ids = useId();

  useEffect(() => {
    let current = true;
    loadCompany(workspaceId).then(
      (details) => {
        if (current) setCompany(details ?? EMPTY_COMPANY);
      },
      (error: unknown) => console.error('Failed to load settings database profiles:', error),
    );
    return () => {
      current = false;
    };
  }, [workspaceId]);

  const edit = (changes: Partial<CompanyDetails>) => setCompany((previous) => ({ ...previous, ...changes }));

  const save = async (event: Event) => {
    event.preventDefault();
    status.clear();
    setBusy(true);
    const outcome = await saveCompany(workspaceId, company);
    setBusy(false);
    if (!outcome.ok) {
      // The form keeps what was typed, so the user can try again once the cause is fixed.
      status.error(outcome.error);
      return;
    }
    status.success(COMPANY_SAVED_TEXT);
    onSave();
  };

  const field = (spec: FieldSpec) => {
    const id = `${ids}-${spec.column}`;
    const placeholder = typeof spec.placeholder === 'object' ? spec.placeholder[lang] : spec.placeholder;
    const digits = isDigitField(spec.column) ? spec.column : null;
    const common = {
      id,
      name: spec.column,
      required: spec.required,
      placeholder,
      value: company[spec.column],
      onInput: (event: TargetedInputEvent<HTMLInputElement>) => {
        const input = event.currentTarget;
        const value = digits !== null ? digitsFor(digits, input.value) : input.value;
        // The state may not change (a letter typed into a number), so the field is corrected too.
        if (input.value !== value) input.value = value;
        edit({ [spec.column]: value });
      },
    };
    return (
      <div class={`settings-field${spec.wide ? ' settings-field-wide' : ''}`} key={spec.column}>
        <label for={id}>{label(t, spec.labelKey)}</label>
        {spec.type === 'email' ? (
          <input type="email" {...common} />
        ) : (
          <input type="text" inputMode={digits !== null ? 'numeric' : spec.type} {...common} />
        )}
      </div>
    );
  };

  return (
    <form class="settings-card" onSubmit={(event) => void save(event)} data-settings-form="company">
      <header class="settings-card-header">
        <div>
          <h2>
            <Building2 size={18} aria-hidden="true" /> {label(t, 'companyInfoTitle', 'Company Information')}
          </h2>
          <p class="settings-muted">{label(t, 'companyInfoSubtitle')}</p>
        </div>
      </header>

      <ImageField
        name="logo"
        image={company.avatar}
        initial={initialOf(company.name, 'W')}
        alt={company.name}
        changeLabel={label(t, 'changeLogo', 'Change logo')}
        removeLabel={label(t, 'deleteLogo', 'Remove logo')}
        disabled={busy}
        onChange={(avatar) => edit({ avatar })}
      />

      <div class="settings-grid">{IDENTITY_FIELDS.map(field)}</div>

      <section class="settings-block" aria-labelledby={`${ids}-compliance`}>
        <h3 id={`${ids}-compliance`}>
          <ShieldCheck size={16} aria-hidden="true" /> {label(t, 'complianceTitle')}
        </h3>
        <p class="settings-muted">{label(t, 'complianceSubtitle')}</p>
        <div class="settings-grid">{COMPLIANCE_FIELDS.map(field)}</div>
      </section>

      <section class="settings-block" aria-labelledby={`${ids}-bank`}>
        <h3 id={`${ids}-bank`}>
          <Landmark size={16} aria-hidden="true" /> {label(t, 'bankDetailsTitle')}
        </h3>
        <p class="settings-muted">{label(t, 'bankDetailsSubtitle')}</p>
        <div class="settings-grid">{BANK_FIELDS.map(field)}</div>
      </section>

      <div class="settings-actions">
        <button type="submit" class="primary-button" disabled={busy}>
          <Save size={16} aria-hidden="true" />
          <span>{label(t, 'saveWorkspaceLabel', 'Save company settings')}</span>
        </button>
      </div>
    </form>
  );
}
