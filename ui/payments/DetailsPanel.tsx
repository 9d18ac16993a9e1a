// The panel where the desk records what a cheque or bill received by hand says: its number, bank, drawer
// and due date. Checked before anything is written; a refusal shows beside its field or in the banner,
// and the panel keeps what was typed.

import type { JSX } from 'preact';
import { useEffect, useId, useState } from 'preact/hooks';

import { errorText } from '../data/invoke';
import { DatePicker } from '../widgets/DatePicker';
import { SidePanel } from '../widgets/SidePanel';
import type { DETAIL_LIMITS } from './model';
import {
  type DetailsProblem,
  detailsProblem,
  type InstrumentDetails,
  type PortfolioPayment,
  saveInstrumentDetails,
} from './model';
import type { PortfolioTexts } from './texts';

export interface DetailsPanelProps {
  /** The instrument whose details are edited, or null when the panel is closed. */
  payment: PortfolioPayment | null;
  texts: PortfolioTexts['details'];
  closeLabel: string;
  onClose: () => void;
  onSaved: () => void;
}

const EMPTY: InstrumentDetails = { chequeNumber: '', bankName: '', drawerName: '', dueDate: '' };

export function DetailsPanel({
  payment,
  texts,
  closeLabel,
  onClose,
  onSaved,
}: DetailsPanelProps): JSX.Element {
  const [details, setDetails] = useState<InstrumentDetails>(EMPTY);
  const [problem, setProblem] = useState<DetailsProblem | null>(null);
  const [banner, setBanner] = useState('');
  const [saving, setSaving] = useState(false);
  const fieldId = useId();

  // Each opening starts from what is stored.
  useEffect(() => {
    if (payment === null) return;
    setDetails({
      chequeNumber: payment.chequeNumber,
      bankName: payment.bankName,
      drawerName: payment.drawerName,
      dueDate: payment.dueDate,
    });
    setProblem(null);
    setBanner('');
  }, [payment]);

  const change = (field: keyof InstrumentDetails, value: string) => {
    setDetails((current) => ({ ...current, [field]: value }));
    if (problem?.field === field) setProblem(null);
  };

  const submit = async () => {
    if (payment === null || saving) return;
    const found = detailsProblem(details);
    setProblem(found);
    if (found !== null) return;
    setSaving(true);
    setBanner('');
    try {
      await saveInstrumentDetails(payment.id, details);
      onSaved();
    } catch (failure) {
      console.error('Failed to save the instrument details:', failure);
      const cause = errorText(failure);
      setBanner(cause === '' ? texts.failed : `${texts.failed} (${cause})`);
    } finally {
      setSaving(false);
    }
  };

  const fieldError = (field: keyof InstrumentDetails) => {
    if (problem?.field !== field) return null;
    const text = problem.reason === 'notADate' ? texts.notADate : texts.tooLong(problem.limit);
    return (
      <span class="portfolio-field-error" role="alert" id={`${fieldId}-${field}-error`}>
        {text}
      </span>
    );
  };

  const textField = (field: keyof typeof DETAIL_LIMITS, label: string) => (
    <label class="ui-field">
      <span>{label}</span>
      <input
        class="ui-input"
        data-field={field}
        value={details[field]}
        aria-invalid={problem?.field === field ? 'true' : undefined}
        aria-describedby={problem?.field === field ? `${fieldId}-${field}-error` : undefined}
        onInput={(event) => change(field, event.currentTarget.value)}
      />
      {fieldError(field)}
    </label>
  );

  const number = payment === null ? '' : payment.chequeNumber || `#${payment.invoiceNumber}`;
  return (
    <SidePanel open={payment !== null} title={texts.title(number)} onClose={onClose} closeLabel={closeLabel}>
      <form
        class="portfolio-details"
        data-form="instrument-details"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <p class="ui-secondary">{texts.intro}</p>
        {banner !== '' && (
          <p class="ui-banner" role="alert">
            {banner}
          </p>
        )}
        {textField('chequeNumber', texts.number)}
        {textField('bankName', texts.bank)}
        {textField('drawerName', texts.drawer)}
        <div class="ui-field">
          <label for={`${fieldId}-due`}>{texts.dueDate}</label>
          <div class="portfolio-due-row">
            <DatePicker
              id={`${fieldId}-due`}
              value={details.dueDate}
              onChange={(value) => change('dueDate', value)}
            />
            <button
              type="button"
              class="widget-button"
              data-action="clear-due-date"
              disabled={details.dueDate === ''}
              onClick={() => change('dueDate', '')}
            >
              {texts.clearDueDate}
            </button>
          </div>
          {fieldError('dueDate')}
        </div>
        <div class="ui-form-actions">
          <button type="button" class="widget-button" onClick={onClose}>
            {texts.cancel}
          </button>
          <button
            type="submit"
            class="widget-button widget-button-primary"
            data-action="save"
            disabled={saving}
          >
            {texts.save}
          </button>
        </div>
      </form>
    </SidePanel>
  );
}
