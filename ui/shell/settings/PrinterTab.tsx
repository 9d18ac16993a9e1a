// The receipt printer: which system printer takes receipts, the paper width, and a test page. The choice
// is the machine's, so it lives in the local settings rather than in the database.

import { Printer, RefreshCw } from 'lucide-preact';
import type { JSX } from 'preact';
import { useCallback, useEffect, useId, useState } from 'preact/hooks';

import { errorText } from '../../data/invoke';
import type { LocalSettings, ReceiptWidth } from '../../data/settings';
import { label, useLanguage } from '../../i18n/language';
import { listSystemPrinters, printRawBytes, type SystemPrinter } from '../../printing/printers';
import { testReceipt } from '../../printing/receipts';
import { SearchableSelect } from '../../widgets/SearchableSelect';
import { guessReceiptPrinter, printerOptions } from './rules';
import type { TabContext } from './status';

export const PRINTER_SAVED_TEXT = 'Thermal printer configurations saved.';
export const NO_PRINTER_TEXT = 'Please select a printer to run a test job.';
export const TEST_PRINT_SENT_TEXT = 'Test print job submitted!';
export const TEST_PRINT_FAILED_TEXT = 'Test print failed. Verify connections.';

const WIDTHS: readonly ReceiptWidth[] = [80, 58];

export function PrinterTab(
  props: TabContext & { workspaceId: string; settings: LocalSettings },
): JSX.Element {
  const { t, lang } = useLanguage();
  const { busy, setBusy, status, settings, workspaceId } = props;
  const [printers, setPrinters] = useState<SystemPrinter[]>([]);
  const [chosen, setChosen] = useState(() => settings.receiptPrinterName ?? '');
  const [width, setWidth] = useState<ReceiptWidth>(() => settings.receiptWidth);
  const ids = useId();

  const loadPrinters = useCallback(async () => {
    try {
      const listed = await listSystemPrinters();
      setPrinters(listed);
      const stored = settings.receiptPrinterName ?? '';
      if (stored !== '') {
        setChosen(stored);
        return;
      }
      // Nothing chosen yet: a printer that names itself a receipt printer is taken (and kept) at once.
      const guess = guessReceiptPrinter(listed);
      if (guess !== undefined) {
        settings.receiptPrinterName = guess.name;
        setChosen(guess.name);
      }
    } catch (error) {
      console.error('Failed to load printer queues:', error);
    }
  }, [settings]);

  useEffect(() => {
    void loadPrinters();
    setWidth(settings.receiptWidth);
  }, [loadPrinters, settings, workspaceId]);

  const choose = (name: string, nextWidth: ReceiptWidth) => {
    setChosen(name);
    setWidth(nextWidth);
    settings.receiptPrinterName = name;
    settings.receiptWidth = nextWidth;
    status.success(PRINTER_SAVED_TEXT);
  };

  const printTest = async () => {
    status.clear();
    if (chosen === '') {
      status.error(NO_PRINTER_TEXT);
      return;
    }
    setBusy(true);
    try {
      await printRawBytes(chosen, testReceipt(chosen, width));
      status.success(TEST_PRINT_SENT_TEXT);
    } catch (error) {
      status.error(errorText(error) || TEST_PRINT_FAILED_TEXT);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div class="settings-card" data-settings-form="printer">
      <header class="settings-card-header">
        <div>
          <h2>
            <Printer size={18} aria-hidden="true" /> {label(t, 'printerTitle', 'POS Receipt Printer')}
          </h2>
          <p class="settings-muted">{label(t, 'printerSubtitle')}</p>
        </div>
        <button
          type="button"
          class="settings-button"
          onClick={() => void loadPrinters()}
          data-refresh-printers
        >
          <RefreshCw size={16} aria-hidden="true" />
          <span>{label(t, 'refreshList', 'Refresh list')}</span>
        </button>
      </header>

      <div class="settings-field settings-field-wide">
        <label id={`${ids}-printer-label`} for={`${ids}-printer`}>
          {label(t, 'selectSystemPrinter', 'Select system printer')}
        </label>
        <SearchableSelect
          id={`${ids}-printer`}
          options={printerOptions(printers, chosen, lang)}
          value={chosen}
          onChange={(name) => choose(name, width)}
          placeholder={label(t, 'selectPrinterPlaceholder', 'Select a printer...')}
        />
      </div>

      <div class="settings-field settings-field-wide" role="group" aria-labelledby={`${ids}-width-label`}>
        <span id={`${ids}-width-label`} class="settings-label">
          {label(t, 'paperWidthLabel', 'Thermal paper roll width')}
        </span>
        <div class="settings-width-buttons">
          {WIDTHS.map((option) => (
            <button
              key={option}
              type="button"
              class={`settings-width${option === width ? ' settings-width-current' : ''}`}
              aria-pressed={option === width}
              data-paper-width={option}
              onClick={() => choose(chosen, option)}
            >
              {option}mm (Standard)
            </button>
          ))}
        </div>
      </div>

      <div class="settings-actions settings-actions-split">
        <span class="settings-muted">{label(t, 'directEscPosDriver', 'Direct ESC/POS print driver')}</span>
        <button
          type="button"
          class="primary-button"
          disabled={busy}
          onClick={() => void printTest()}
          data-test-print
        >
          <Printer size={16} aria-hidden="true" />
          <span>{label(t, 'printTestReceipt', 'Print test receipt')}</span>
        </button>
      </div>
    </div>
  );
}
