// The Clients section: the list with its filter, the form, the details panel and the delete confirmation.
// A failed load keeps what the list showed; a failed save keeps the form and everything typed.

import '../common/list-screen.css';
import '../common/details.css';

import { useCallback, useEffect, useState } from 'preact/hooks';

import { currentWorkspaceId } from '../../data/attribution';
import { useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../../shell/SectionOutlet';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { saveFailureText } from '../common/failure';
import { ClientDetails } from './ClientDetails';
import { ClientForm } from './ClientForm';
import {
  type ClientDraft,
  type ClientEntry,
  deleteClient,
  draftOf,
  emptyDraft,
  filterClients,
  loadClients,
  loadRepresentativeOptions,
  type RepresentativeOption,
  saveClient,
} from './queries';
import { ClientStatusBadge } from './StatusBadge';
import { CLIENT_TEXTS, NOT_AVAILABLE } from './texts';

export function ClientsSection(_inputs: SectionInputs) {
  const { lang, t } = useLanguage();
  const texts = CLIENT_TEXTS[lang];

  const [entries, setEntries] = useState<readonly ClientEntry[]>([]);
  const [representatives, setRepresentatives] = useState<readonly RepresentativeOption[]>([]);
  const [filter, setFilter] = useState('');
  const [loading, setLoading] = useState(false);
  const [face, setFace] = useState<'list' | 'form'>('list');
  const [editing, setEditing] = useState<ClientEntry | null>(null);
  const [draft, setDraft] = useState<ClientDraft>(emptyDraft);
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const [shown, setShown] = useState<ClientEntry | null>(null);
  const [toDelete, setToDelete] = useState<ClientEntry | null>(null);

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      setEntries(await loadClients());
    } catch (failure) {
      console.error('Error fetching clients from SQLite:', failure);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
    loadRepresentativeOptions(currentWorkspaceId()).then(setRepresentatives, (failure: unknown) => {
      console.error('Error fetching commerciaux for client selection:', failure);
    });
  }, [reload]);

  const openForm = (client: ClientEntry | null) => {
    setEditing(client);
    setDraft(client ? draftOf(client) : emptyDraft());
    setError('');
    setShown(null);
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
    const outcome = await saveClient(draft, editing?.id ?? null, currentWorkspaceId());
    setSaving(false);
    if (outcome.ok) {
      closeForm();
      await reload();
    } else if (outcome.error === 'nameRequired') {
      setError(t.clientNameRequired);
    } else {
      setError(saveFailureText(outcome.failure, t.clientSaveError));
    }
  };

  const confirmDelete = async () => {
    const client = toDelete;
    setToDelete(null);
    if (client === null) return;
    try {
      await deleteClient(client.id);
    } catch (failure) {
      console.error('Failed to delete client:', failure);
      return;
    }
    await reload();
  };

  if (face === 'form') {
    return (
      <div class="md-screen" data-screen="clients">
        <ClientForm
          draft={draft}
          onChange={setDraft}
          isEdit={editing !== null}
          representatives={representatives}
          error={error}
          saving={saving}
          onSubmit={() => void submit()}
          onClose={closeForm}
        />
      </div>
    );
  }

  const visible = filterClients(entries, filter);
  return (
    <div class="md-screen" data-screen="clients">
      <div class="md-header">
        <div>
          <h2 class="md-title">{t.navClients}</h2>
          <p class="md-subtitle">{texts.subtitle}</p>
        </div>
        <button
          type="button"
          class="widget-button widget-button-primary"
          data-action="add-client"
          onClick={() => openForm(null)}
        >
          + {t.addOfflineClient}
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
          {t.retry}
        </button>
      </div>
      <div class="md-table-frame">
        <table class="md-table">
          <thead>
            <tr>
              <th>{t.clientNameLabel}</th>
              <th>{t.complianceInfo}</th>
              <th>{t.labelClientPhone}</th>
              <th>{t.city}</th>
              <th>{t.statusLabel}</th>
              <th>Actions</th>
            </tr>
          </thead>
          <tbody>
            {visible.length === 0 ? (
              <tr>
                <td colSpan={6} class="md-empty">
                  {texts.empty}
                </td>
              </tr>
            ) : (
              visible.map((client) => (
                <tr key={client.id} data-client-id={client.id}>
                  <td class="client-name">{client.name}</td>
                  <td>{client.ice || NOT_AVAILABLE}</td>
                  <td>{client.phone || NOT_AVAILABLE}</td>
                  <td>{client.city || NOT_AVAILABLE}</td>
                  <td>
                    <ClientStatusBadge status={client.status} />
                  </td>
                  <td>
                    <RowActionsMenu
                      label="Actions"
                      items={[
                        { label: t.viewDetails, onSelect: () => setShown(client) },
                        { label: t.editLabel, onSelect: () => openForm(client) },
                        { label: t.deleteLabel, danger: true, onSelect: () => setToDelete(client) },
                      ]}
                    />
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      <ClientDetails client={shown} onEdit={(client) => openForm(client)} onClose={() => setShown(null)} />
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
