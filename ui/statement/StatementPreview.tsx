// A client's statement of account in the sheet preview: the period switch above the A4 sheet, which is
// read again whenever the period changes, and the preview's print button, which prints it (or saves it as
// PDF) like a document.

import './statement.css';

import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { EMPTY_IDENTITY, loadPrintIdentity, type WorkspaceIdentity } from '../company/identity';
import { errorText } from '../data/invoke';
import { businessDate } from '../data/time';
import { useLanguage } from '../i18n/language';
import { PeriodPicker, usePeriod } from '../reports/PeriodPicker';
import { SheetPreview } from '../sheet/SheetPreview';
import { toast } from '../widgets/toast';
import { loadStatement } from './queries';
import type { Statement } from './statement';
import { type StatementClient, StatementSheet } from './StatementSheet';
import { STATEMENT_TEXTS } from './texts';

export interface StatementPreviewProps {
  client: StatementClient;
  workspaceId: string;
  onClose: () => void;
}

export function StatementPreview({ client, workspaceId, onClose }: StatementPreviewProps): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = STATEMENT_TEXTS[lang];
  const periodState = usePeriod('thisMonth');
  const { period } = periodState;
  const [identity, setIdentity] = useState<WorkspaceIdentity>(EMPTY_IDENTITY);
  const [statement, setStatement] = useState<Statement | null>(null);
  const [loading, setLoading] = useState(true);
  const [today] = useState(() => businessDate());
  const latest = useRef(0);

  useEffect(() => {
    loadPrintIdentity(workspaceId).then(setIdentity, (failure: unknown) =>
      console.error('Failed to load the workspace identity:', failure),
    );
  }, [workspaceId]);

  useEffect(() => {
    const request = ++latest.current;
    setLoading(true);
    loadStatement(workspaceId, client.id, period, today)
      .then((loaded) => {
        if (request === latest.current) setStatement(loaded);
      })
      .catch((failure: unknown) => {
        console.error('Failed to load the statement of account:', failure);
        if (request === latest.current) toast.error(`${texts.loadFailed}: ${errorText(failure)}`);
      })
      .finally(() => {
        if (request === latest.current) setLoading(false);
      });
    // The texts only word a failure; a language change does not read again.
  }, [workspaceId, client.id, period.from, period.to, today]);

  return (
    <SheetPreview
      title={texts.previewTitle(client.name)}
      printLabel={texts.print}
      closeLabel={t.closeLabel}
      onClose={onClose}
    >
      <div class="ui-toolbar statement-toolbar" data-part="statement-period">
        <PeriodPicker state={periodState} label={texts.open} lang={lang} />
        {loading && <span class="statement-status">{texts.loading}</span>}
      </div>
      {statement !== null && (
        <StatementSheet statement={statement} client={client} identity={identity} today={today} lang={lang} />
      )}
    </SheetPreview>
  );
}
