// The sales representatives section: the current workspace's representatives with their commission
// figures, the form, the history panel and the delete confirmation. A failed load keeps what the list
// showed; a failed save keeps the form and everything typed.

import { useRef, useState } from 'preact/hooks';

import { currentWorkspaceId } from '../../data/attribution';
import { useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../../shell/SectionOutlet';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { saveFailureText } from '../../common/saveFailure';
import { madText, percentText } from '../../common/format';
import { ConfirmDelete } from '../../common/ConfirmDelete';
import { ListScreenFrame, rowsTable } from '../../common/ListScreenFrame';
import { recordActions } from '../../common/rowActions';
import { useFormFace } from '../../common/useFormFace';
import { useListScreen } from '../../common/useListScreen';
import { useRowDeletion } from '../../common/useRowDeletion';
import {
  deleteRepresentative,
  draftOf,
  emptyDraft,
  filterRepresentatives,
  type HistoryEntry,
  loadHistory,
  loadRepresentatives,
  pendingCommission,
  type RepresentativeEntry,
  saveRepresentative,
} from './queries';
import { RepresentativeDetails } from './RepresentativeDetails';
import { RepresentativeForm } from './RepresentativeForm';
import { REPRESENTATIVE_TEXTS, SAVE_FAILED } from './texts';

const loadWorkspaceRepresentatives = () => loadRepresentatives(currentWorkspaceId());

export function CommerciauxSection(_inputs: SectionInputs) {
  const { lang, t } = useLanguage();
  const texts = REPRESENTATIVE_TEXTS[lang];

  const list = useListScreen(loadWorkspaceRepresentatives, 'Error fetching commerciaux from SQLite:');
  const form = useFormFace(emptyDraft, list.reload);
  const deletion = useRowDeletion(
    (rep: RepresentativeEntry) => deleteRepresentative(rep.id),
    'Error soft-deleting commercial:',
    list.reload,
  );
  const [filter, setFilter] = useState('');
  const [editing, setEditing] = useState<RepresentativeEntry | null>(null);
  const [shown, setShown] = useState<RepresentativeEntry | null>(null);
  const [history, setHistory] = useState<readonly HistoryEntry[] | null>(null);
  // Only the history of the representative shown last may land in the panel.
  const historyRequest = useRef(0);

  const showHistory = async (rep: RepresentativeEntry) => {
    const request = ++historyRequest.current;
    setShown(rep);
    setHistory(null);
    let rows: readonly HistoryEntry[] = [];
    try {
      rows = await loadHistory(rep.id);
    } catch (failure) {
      console.error('Error fetching representative invoices:', failure);
    }
    if (request === historyRequest.current) setHistory(rows);
  };

  const closeHistory = () => {
    historyRequest.current++;
    setShown(null);
    setHistory(null);
  };

  const openForm = (rep: RepresentativeEntry | null) => {
    setEditing(rep);
    form.open(rep ? draftOf(rep) : emptyDraft());
  };

  const submit = () =>
    form.submit(async () => {
      const outcome = await saveRepresentative(form.draft, editing?.id ?? null, currentWorkspaceId());
      if (outcome.ok) return null;
      if (outcome.error === 'nameRequired') return t.salesRepRequired;
      return saveFailureText(outcome.failure, SAVE_FAILED);
    });

  return (
    <ListScreenFrame
      screen="commerciaux"
      form={
        form.isOpen ? (
          <RepresentativeForm
            draft={form.draft}
            onChange={form.setDraft}
            isEdit={editing !== null}
            banner={form.banner}
            saving={form.saving}
            onSubmit={() => void submit()}
            onClose={form.close}
          />
        ) : null
      }
      title={t.commerciauxOffline}
      subtitle={t.commerciauxSubtitle}
      addLabel={t.addOfflineSalesRep}
      addAction="add-commercial"
      onAdd={() => openForm(null)}
      filter={filter}
      filterPlaceholder={texts.filterPlaceholder}
      onFilter={setFilter}
      reloadLabel={t.refreshLabel}
      loading={list.loading}
      onReload={() => void list.reload()}
      table={{
        ...rowsTable(filterRepresentatives(list.rows, filter)),
        columns: [
          { header: t.colCommercialNameShort, width: '28%' },
          { header: t.colCommercialRateShort, width: '10%', numeric: true },
          { header: 'CA HT', width: '16%', numeric: true },
          { header: t.pendingCommission, width: '16%', numeric: true },
          { header: t.labelCommissionEarned, width: '16%', numeric: true },
          { header: t.actions, width: '14%' },
        ],
        rowKey: (rep) => rep.id,
        rowAttributes: (rep) => ({ 'data-commercial-id': rep.id }),
        onActivate: (rep) => void showHistory(rep),
        renderCells: (rep) => {
          const pending = pendingCommission(rep);
          return (
            <>
              <td>
                <div class="ui-cell-stack">
                  <span class="commercial-name">{rep.name}</span>
                  <span class="ui-secondary">
                    {rep.email ?? ''}
                    {rep.phone ? ` | ${rep.phone}` : ''}
                  </span>
                </div>
              </td>
              <td class="commercial-rate is-numeric">{percentText(rep.commission_rate, 1)}</td>
              <td class="is-numeric">{madText(rep.ca_ht)}</td>
              <td class={`is-numeric ${pending > 0 ? 'ui-tone-warning' : 'ui-tone-muted'}`}>
                {madText(pending)}
              </td>
              <td class="is-numeric ui-tone-success">{madText(rep.earned_commission)}</td>
              <td>
                <RowActionsMenu
                  label={t.actions}
                  items={recordActions(t, {
                    view: () => void showHistory(rep),
                    viewLabel: t.historyLabel,
                    edit: () => openForm(rep),
                    remove: () => deletion.ask(rep),
                  })}
                />
              </td>
            </>
          );
        },
      }}
      emptyText={t.noSalesRepFound}
    >
      <RepresentativeDetails representative={shown} history={history} onClose={closeHistory} />
      <ConfirmDelete
        deletion={deletion}
        title={texts.deleteTitle}
        message={(rep) => texts.deleteMessage(rep.name)}
        confirmLabel={texts.delete}
        cancelLabel={texts.cancel}
      />
    </ListScreenFrame>
  );
}
