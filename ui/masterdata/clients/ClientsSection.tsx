// The Clients section: the list with its filter, the form, the details panel and the delete confirmation.
// A failed load keeps what the list showed; a failed save keeps the form and everything typed.

import '../common/details.css';

import { useEffect, useState } from 'preact/hooks';

import { currentWorkspaceId } from '../../data/attribution';
import { useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../../shell/SectionOutlet';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { saveFailureText } from '../../common/saveFailure';
import { NOT_AVAILABLE } from '../common/format';
import { ListScreenFrame } from '../common/ListScreenFrame';
import { useFormFace } from '../common/useFormFace';
import { useListScreen } from '../common/useListScreen';
import { useRowDeletion } from '../common/useRowDeletion';
import { ClientDetails } from './ClientDetails';
import { ClientForm } from './ClientForm';
import {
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
import { CLIENT_TEXTS } from './texts';

export function ClientsSection(_inputs: SectionInputs) {
  const { lang, t } = useLanguage();
  const texts = CLIENT_TEXTS[lang];

  const list = useListScreen(loadClients, 'Error fetching clients from SQLite:');
  const form = useFormFace(emptyDraft, list.reload);
  const deletion = useRowDeletion(
    (client: ClientEntry) => deleteClient(client.id),
    'Failed to delete client:',
    list.reload,
  );
  const [representatives, setRepresentatives] = useState<readonly RepresentativeOption[]>([]);
  const [filter, setFilter] = useState('');
  const [editing, setEditing] = useState<ClientEntry | null>(null);
  const [shown, setShown] = useState<ClientEntry | null>(null);

  useEffect(() => {
    loadRepresentativeOptions(currentWorkspaceId()).then(setRepresentatives, (failure: unknown) => {
      console.error('Error fetching commerciaux for client selection:', failure);
    });
  }, []);

  const openForm = (client: ClientEntry | null) => {
    setEditing(client);
    setShown(null);
    form.open(client ? draftOf(client) : emptyDraft());
  };

  const submit = () =>
    form.submit(async () => {
      const outcome = await saveClient(form.draft, editing?.id ?? null, currentWorkspaceId());
      if (outcome.ok) return null;
      if (outcome.error === 'nameRequired') return t.clientNameRequired;
      return saveFailureText(outcome.failure, t.clientSaveError);
    });

  return (
    <ListScreenFrame
      screen="clients"
      form={
        form.isOpen ? (
          <ClientForm
            draft={form.draft}
            onChange={form.setDraft}
            isEdit={editing !== null}
            representatives={representatives}
            banner={form.banner}
            saving={form.saving}
            onSubmit={() => void submit()}
            onClose={form.close}
          />
        ) : null
      }
      title={t.navClients}
      subtitle={texts.subtitle}
      addLabel={t.addOfflineClient}
      addAction="add-client"
      onAdd={() => openForm(null)}
      filter={filter}
      filterPlaceholder={texts.filterPlaceholder}
      onFilter={setFilter}
      reloadLabel={t.retry}
      loading={list.loading}
      onReload={() => void list.reload()}
      columns={[t.clientNameLabel, t.complianceInfo, t.labelClientPhone, t.city, t.statusLabel, 'Actions']}
      rows={filterClients(list.rows, filter)}
      renderRow={(client) => (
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
                { label: t.deleteLabel, danger: true, onSelect: () => deletion.ask(client) },
              ]}
            />
          </td>
        </tr>
      )}
      emptyText={texts.empty}
    >
      <ClientDetails client={shown} onEdit={(client) => openForm(client)} onClose={() => setShown(null)} />
      <ConfirmDialog
        open={deletion.pending !== null}
        title={texts.deleteTitle}
        message={texts.deleteMessage(deletion.pending?.name ?? '')}
        confirmLabel={texts.delete}
        cancelLabel={texts.cancel}
        danger
        onConfirm={() => void deletion.confirm()}
        onCancel={deletion.cancel}
      />
    </ListScreenFrame>
  );
}
