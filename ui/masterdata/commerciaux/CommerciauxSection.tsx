// The sales representatives section: the current workspace's representatives with their commission
// figures, the form, the history panel and the delete confirmation. A failed load keeps what the list
// showed; a failed save keeps the form and everything typed.

import '../common/list-screen.css';
import '../common/details.css';

import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { currentWorkspaceId } from '../../data/attribution';
import { useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../../shell/SectionOutlet';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { saveFailureText } from '../common/failure';
import { madText, ratePercentText } from '../common/format';
import {
  deleteRepresentative,
  draftOf,
  emptyDraft,
  filterRepresentatives,
  type HistoryEntry,
  loadHistory,
  loadRepresentatives,
  pendingCommission,
  type RepresentativeDraft,
  type RepresentativeEntry,
  saveRepresentative,
} from './queries';
import { RepresentativeDetails } from './RepresentativeDetails';
import { RepresentativeForm } from './RepresentativeForm';
import { REPRESENTATIVE_TEXTS, SAVE_FAILED } from './texts';

export function CommerciauxSection(_inputs: SectionInputs) {
  const { lang, t } = useLanguage();
  const texts = REPRESENTATIVE_TEXTS[lang];

  const [entries, setEntries] = useState<readonly RepresentativeEntry[]>([]);
  const [filter, setFilter] = useState('');
  const [loading, setLoading] = useState(false);
  const [face, setFace] = useState<'list' | 'form'>('list');
  const [editing, setEditing] = useState<RepresentativeEntry | null>(null);
  const [draft, setDraft] = useState<RepresentativeDraft>(emptyDraft);
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const [shown, setShown] = useState<RepresentativeEntry | null>(null);
  const [history, setHistory] = useState<readonly HistoryEntry[] | null>(null);
  const [toDelete, setToDelete] = useState<RepresentativeEntry | null>(null);
  // Only the history of the representative shown last may land in the panel.
  const historyRequest = useRef(0);

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      setEntries(await loadRepresentatives(currentWorkspaceId()));
    } catch (failure) {
      console.error('Error fetching commerciaux from SQLite:', failure);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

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
    setDraft(rep ? draftOf(rep) : emptyDraft());
    setError('');
    setFace('form');
  };

  const closeForm = () => {
    setFace('list');
    setEditing(null);
    setDraft(emptyDraft());
    setError('');
  };

  const submit = async () => {
    setSaving(true);
    const outcome = await saveRepresentative(draft, editing?.id ?? null, currentWorkspaceId());
    setSaving(false);
    if (outcome.ok) {
      closeForm();
      await reload();
    } else if (outcome.error === 'nameRequired') {
      setError(t.salesRepRequired);
    } else {
      setError(saveFailureText(outcome.failure, SAVE_FAILED));
    }
  };

  const confirmDelete = async () => {
    const rep = toDelete;
    setToDelete(null);
    if (rep === null) return;
    try {
      await deleteRepresentative(rep.id);
    } catch (failure) {
      console.error('Error soft-deleting commercial:', failure);
      return;
    }
    await reload();
  };

  if (face === 'form') {
    return (
      <div class="md-screen" data-screen="commerciaux">
        <RepresentativeForm
          draft={draft}
          onChange={setDraft}
          isEdit={editing !== null}
          error={error}
          saving={saving}
          onSubmit={() => void submit()}
          onClose={closeForm}
        />
      </div>
    );
  }

  const visible = filterRepresentatives(entries, filter);
  return (
    <div class="md-screen" data-screen="commerciaux">
      <div class="md-header">
        <div>
          <h2 class="md-title">{t.commerciauxOffline}</h2>
          <p class="md-subtitle">{t.commerciauxSubtitle}</p>
        </div>
        <button
          type="button"
          class="widget-button widget-button-primary"
          data-action="add-commercial"
          onClick={() => openForm(null)}
        >
          + {t.addOfflineSalesRep}
        </button>
      </div>
      <div class="md-toolbar">
        <input
          type="search"
          class="md-input md-search"
          data-field="filter"
          placeholder={texts.filterPlaceholder}
          aria-label={texts.filterPlaceholder}
          value={filter}
          onInput={(event) => setFilter(event.currentTarget.value)}
        />
        <button
          type="button"
          class="widget-button"
          data-action="reload"
          disabled={loading}
          onClick={() => void reload()}
        >
          {t.refreshLabel}
        </button>
      </div>
      <div class="md-table-frame">
        <table class="md-table">
          <thead>
            <tr>
              <th>{t.colCommercialNameShort}</th>
              <th>{t.colCommercialRateShort}</th>
              <th>CA HT</th>
              <th>{t.pendingCommission}</th>
              <th>{t.labelCommissionEarned}</th>
              <th>{t.actions}</th>
            </tr>
          </thead>
          <tbody>
            {visible.length === 0 ? (
              <tr>
                <td colSpan={6} class="md-empty">
                  {t.noSalesRepFound}
                </td>
              </tr>
            ) : (
              visible.map((rep) => {
                const pending = pendingCommission(rep);
                return (
                  <tr key={rep.id} data-commercial-id={rep.id}>
                    <td>
                      <div class="commercial-name">{rep.name}</div>
                      <div class="md-secondary">
                        {rep.email ?? ''}
                        {rep.phone ? ` | ${rep.phone}` : ''}
                      </div>
                    </td>
                    <td class="commercial-rate">{ratePercentText(rep.commission_rate)}</td>
                    <td>{madText(rep.ca_ht)}</td>
                    <td class={pending > 0 ? 'md-tone-warning' : 'md-tone-muted'}>{madText(pending)}</td>
                    <td class="md-tone-success">{madText(rep.earned_commission)}</td>
                    <td>
                      <RowActionsMenu
                        label={t.actions}
                        items={[
                          { label: t.historyLabel, onSelect: () => void showHistory(rep) },
                          { label: t.editLabel, onSelect: () => openForm(rep) },
                          { label: t.deleteLabel, danger: true, onSelect: () => setToDelete(rep) },
                        ]}
                      />
                    </td>
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      <RepresentativeDetails representative={shown} history={history} onClose={closeHistory} />
      <ConfirmDialog
        open={toDelete !== null}
        title={texts.deleteTitle}
        message={texts.deleteMessage(toDelete?.name ?? '')}
        confirmLabel={texts.delete}
        cancelLabel={texts.cancel}
        danger
        onConfirm={() => void confirmDelete()}
        onCancel={() => setToDelete(null)}
      />
    </div>
  );
}
