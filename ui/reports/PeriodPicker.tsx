// The choice of a report's period: the switch of the usual periods, and the two days of a chosen range
// (or the days of the period chosen). The reports screen and the client statement share it.

import './reports.css';

import type { JSX } from 'preact';
import { useId, useMemo, useState } from 'preact/hooks';

import { DatePicker } from '../widgets/DatePicker';
import { PERIOD_CHOICES, type Period, type PeriodChoice, periodOf } from './period';
import { REPORTS_TEXTS } from './texts';
import type { Language } from '../data/settings';

export interface PeriodState {
  choice: PeriodChoice;
  range: Period;
  /** The days the choice stands for today. */
  period: Period;
  choose: (choice: PeriodChoice) => void;
  setRange: (range: Period) => void;
}

export function usePeriod(initial: PeriodChoice = 'thisMonth'): PeriodState {
  const [choice, setChoice] = useState<PeriodChoice>(initial);
  const [range, setRange] = useState<Period>(() => periodOf(initial));
  const period = useMemo(() => periodOf(choice, new Date(), range), [choice, range]);
  const choose = (next: PeriodChoice) => {
    // A chosen range starts from the period shown, which the user then narrows or widens.
    if (next === 'range') setRange(period);
    setChoice(next);
  };
  return { choice, range, period, choose, setRange };
}

export interface PeriodPickerProps {
  state: PeriodState;
  /** The accessible name of the switch. */
  label: string;
  lang: Language;
}

export function PeriodPicker({ state, label, lang }: PeriodPickerProps): JSX.Element {
  const texts = REPORTS_TEXTS[lang];
  const baseId = useId();
  const { choice, range, period } = state;
  return (
    <>
      <div class="reports-periods" role="radiogroup" aria-label={label}>
        {PERIOD_CHOICES.map((option) => (
          <button
            key={option}
            type="button"
            role="radio"
            class="reports-period"
            aria-checked={choice === option ? 'true' : 'false'}
            data-period={option}
            onClick={() => state.choose(option)}
          >
            {texts.periods[option]}
          </button>
        ))}
      </div>
      {choice === 'range' ? (
        <div class="reports-range">
          <label for={`${baseId}-from`}>{texts.from}</label>
          <DatePicker
            id={`${baseId}-from`}
            value={range.from}
            onChange={(from) => state.setRange({ ...range, from })}
          />
          <label for={`${baseId}-to`}>{texts.to}</label>
          <DatePicker
            id={`${baseId}-to`}
            value={range.to}
            onChange={(to) => state.setRange({ ...range, to })}
          />
        </div>
      ) : (
        <span class="reports-period-days" data-field="period">{`${period.from} → ${period.to}`}</span>
      )}
    </>
  );
}
