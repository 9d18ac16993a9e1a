// DatePicker: the date field of every form — a button showing the date that opens a month grid; the value
// is a business date YYYY-MM-DD or empty.

import './widgets.css';

import { Calendar, ChevronLeft, ChevronRight } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import {
  DAY_HEADS,
  MONTH_NAMES,
  type YearMonth,
  addMonths,
  displayYmd,
  formatYmd,
  monthCells,
  parseYmd,
  sameDay,
  today,
} from './calendar';
import { type Placement, placeNextTo } from './placement';
import { useDismiss } from './useDismiss';

export interface DatePickerProps {
  /** YYYY-MM-DD, or empty for no date. */
  value: string;
  onChange: (value: string) => void;
  id?: string;
  disabled?: boolean;
}

// The grid is about 300 pixels high and 260 wide.
const GRID_HEIGHT = 320;
const GRID_WIDTH = 260;

export function DatePicker({ value, onChange, id, disabled = false }: DatePickerProps) {
  const [placement, setPlacement] = useState<Placement | null>(null);
  const [view, setView] = useState<YearMonth>(() => today());
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const gridRef = useRef<HTMLDivElement>(null);

  const open = placement !== null;
  const chosen = parseYmd(value);
  const shown = displayYmd(value);

  const close = (returnFocus: boolean) => {
    setPlacement(null);
    if (returnFocus) buttonRef.current?.focus({ preventScroll: true });
  };
  const show = () => {
    if (disabled || buttonRef.current === null) return;
    const start = chosen ?? today();
    setView({ year: start.year, month: start.month });
    setPlacement(
      placeNextTo(buttonRef.current, { minRoomBelow: GRID_HEIGHT, width: GRID_WIDTH, matchWidth: false }),
    );
  };

  useDismiss(open, [rootRef], (reason) => close(reason === 'escape'));

  // Opening puts the focus on the chosen day, else today, else the 1st of the month shown.
  useEffect(() => {
    if (!open) return;
    const grid = gridRef.current;
    const target =
      grid?.querySelector<HTMLElement>('.is-chosen') ??
      grid?.querySelector<HTMLElement>('.is-today') ??
      grid?.querySelector<HTMLElement>('.datepicker-day');
    target?.focus({ preventScroll: true });
  }, [open]);

  const now = today();
  return (
    <div class="datepicker" ref={rootRef}>
      <button
        type="button"
        id={id}
        ref={buttonRef}
        class="datepicker-button"
        aria-haspopup="dialog"
        aria-expanded={open ? 'true' : 'false'}
        disabled={disabled}
        onClick={() => (open ? close(false) : show())}
      >
        <Calendar size={16} aria-hidden="true" />
        <span class={shown ? 'datepicker-value' : 'datepicker-value datepicker-placeholder'}>
          {shown || 'Select date...'}
        </span>
      </button>
      {placement && (
        <div
          class={placement.above ? 'datepicker-popover is-above' : 'datepicker-popover'}
          style={placement.style}
          role="dialog"
          aria-label="Choose date"
        >
          <div class="datepicker-header">
            <button
              type="button"
              class="datepicker-nav"
              aria-label="Previous month"
              onClick={() => setView(addMonths(view, -1))}
            >
              <ChevronLeft size={16} aria-hidden="true" />
            </button>
            <span class="datepicker-title" aria-live="polite">
              {MONTH_NAMES[view.month - 1]} {view.year}
            </span>
            <button
              type="button"
              class="datepicker-nav"
              aria-label="Next month"
              onClick={() => setView(addMonths(view, 1))}
            >
              <ChevronRight size={16} aria-hidden="true" />
            </button>
          </div>
          <div class="datepicker-grid" ref={gridRef}>
            {DAY_HEADS.map((head) => (
              <span key={head} class="datepicker-dayhead">
                {head}
              </span>
            ))}
            {monthCells(view).map((day, index) => {
              if (day === null) return <span key={`blank-${index}`} class="datepicker-blank" />;
              const date = { ...view, day };
              const isChosen = sameDay(date, chosen);
              const isToday = sameDay(date, now);
              let cls = 'datepicker-day';
              if (isChosen) cls += ' is-chosen';
              if (isToday) cls += ' is-today';
              return (
                <button
                  key={day}
                  type="button"
                  class={cls}
                  aria-pressed={isChosen ? 'true' : 'false'}
                  aria-current={isToday ? 'date' : undefined}
                  onClick={() => {
                    close(true);
                    onChange(formatYmd(date));
                  }}
                >
                  {day}
                </button>
              );
            })}
          </div>
        </div>
      )}
    </div>
  );
}
