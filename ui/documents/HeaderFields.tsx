// The first block of a document form: the fields its kind shows, in its order. Choosing a client also
// chooses its sales representative and rate; choosing a representative sets the rate.

import type { JSX } from 'preact';
import { useId, useMemo } from 'preact/hooks';

import { DatePicker } from '../widgets/DatePicker';
import { SearchableSelect, type SelectOption } from '../widgets/SearchableSelect';
import type { FormDates } from './DocumentForm';
import type { DocumentKind, FormField } from './kinds';
import type { DocumentsTexts } from './texts';
import { type DraftHeader, type Lookups, percentText, typedRate } from './useDraft';

export interface HeaderFieldsProps {
  kind: DocumentKind;
  texts: DocumentsTexts;
  lookups: Lookups;
  header: DraftHeader;
  onChange: (part: Partial<DraftHeader>) => void;
  dates: FormDates;
  onDates: (change: Partial<FormDates>) => void;
}

export function HeaderFields({ kind, texts, lookups, header, onChange, dates, onDates }: HeaderFieldsProps) {
  const fieldId = useId();
  const words = texts.kinds[kind.code];
  const options = usePickerOptions(kind, lookups, texts.noRepresentative);
  const hasRepresentative = kind.fields.includes('representative');

  const chooseClient = (id: string) => {
    if (!hasRepresentative) return onChange({ clientId: id });
    const client = lookups.clients.find((candidate) => candidate.id === id);
    onChange({
      clientId: id,
      commercialId: client?.commercialId ?? '',
      rateText: percentText(client?.commercialId ? client.commissionRate : null),
    });
  };
  const chooseRepresentative = (id: string) => {
    const representative = lookups.representatives.find((candidate) => candidate.id === id);
    onChange(
      representative === undefined
        ? { commercialId: id }
        : { commercialId: id, rateText: percentText(representative.commissionRate) },
    );
  };

  const picker = (name: FormField, suffix: string, label: string, select: JSX.Element) => (
    <div class="doc-field" key={name}>
      <label for={`${fieldId}-${suffix}`}>{label}</label>
      {select}
    </div>
  );

  const field = (name: FormField): JSX.Element => {
    switch (name) {
      case 'number':
        return (
          <label class="doc-field" key={name}>
            <span>{words.numberLabel}</span>
            <input
              class="doc-input"
              data-field="number"
              required
              value={header.number}
              onInput={(event) => onChange({ number: event.currentTarget.value })}
            />
          </label>
        );
      case 'client':
        return picker(
          name,
          'client',
          words.clientLabel,
          <SearchableSelect
            id={`${fieldId}-client`}
            options={options.clients}
            value={header.clientId}
            onChange={chooseClient}
            placeholder={words.clientPlaceholder}
          />,
        );
      case 'issueDate':
        return picker(
          name,
          'issue',
          words.issueDateLabel,
          <DatePicker
            id={`${fieldId}-issue`}
            value={dates.issueDate}
            onChange={(value) => onDates({ issueDate: value })}
          />,
        );
      case 'dueDate':
        return picker(
          name,
          'due',
          words.dueDateLabel,
          <DatePicker
            id={`${fieldId}-due`}
            value={dates.dueDate}
            onChange={(value) => onDates({ dueDate: value })}
          />,
        );
      case 'driver':
        return picker(
          name,
          'driver',
          words.driverLabel ?? '',
          <SearchableSelect
            id={`${fieldId}-driver`}
            options={options.drivers}
            value={header.driverId}
            onChange={(id) => onChange({ driverId: id })}
            placeholder={words.driverPlaceholder ?? ''}
          />,
        );
      case 'representative':
        return picker(
          name,
          'rep',
          texts.representativeLabel,
          <SearchableSelect
            id={`${fieldId}-rep`}
            options={options.representatives}
            value={header.commercialId}
            onChange={chooseRepresentative}
            placeholder={texts.representativePlaceholder}
          />,
        );
      case 'commissionRate':
        return (
          <label class="doc-field" key={name}>
            <span>{texts.commissionRateLabel}</span>
            <input
              class="doc-input"
              type="number"
              min={0}
              max={100}
              step={0.1}
              data-field="commission-rate"
              value={header.rateText}
              onFocus={(event) => {
                if (typedRate(header.rateText) === 0) onChange({ rateText: '' });
                else event.currentTarget.select();
              }}
              onInput={(event) => onChange({ rateText: event.currentTarget.value })}
            />
          </label>
        );
    }
  };

  return <div class="doc-fields">{kind.fields.map(field)}</div>;
}

function usePickerOptions(kind: DocumentKind, lookups: Lookups, noRepresentative: string) {
  const clients = useMemo<SelectOption[]>(
    () => lookups.clients.map((client) => ({ value: client.id, label: client.name })),
    [lookups.clients],
  );
  const drivers = useMemo<SelectOption[]>(
    () =>
      lookups.drivers.map((driver) =>
        kind.driverPlateInLabel
          ? {
              value: driver.id,
              label: driver.licensePlate ? `${driver.name} (${driver.licensePlate})` : driver.name,
            }
          : { value: driver.id, label: driver.name, secondaryLabel: driver.licensePlate || undefined },
      ),
    [lookups.drivers, kind.driverPlateInLabel],
  );
  const representatives = useMemo<SelectOption[]>(
    () => [
      { value: '', label: noRepresentative },
      ...lookups.representatives.map((representative) => ({
        value: representative.id,
        label: representative.name,
        secondaryLabel: `${(representative.commissionRate * 100).toFixed(1)}%`,
      })),
    ],
    [lookups.representatives, noRepresentative],
  );
  return { clients, drivers, representatives };
}
