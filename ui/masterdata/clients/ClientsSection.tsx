// The Clients section: the list with its filter, the form, the details panel and the delete confirmation.
// A failed load keeps what the list showed; a failed save keeps the form and everything typed.

import { useEffect, useState } from 'preact/hooks';

import { currentWorkspaceId } from '../../data/attribution';
import { useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../../shell/SectionOutlet';
import { StatementPreview } from '../../statement/StatementPreview';
import { STATEMENT_TEXTS } from '../../statement/texts';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { saveFailureText } from '../../common/saveFailure';
import { NOT_AVAILABLE } from '../../common/format';
import { ConfirmDelete } from '../../common/ConfirmDelete';
import { ListScreenFrame, windowedTable } from '../../common/ListScreenFrame';
import { recordActions } from '../../common/rowActions';
import { useFormFace } from '../../common/useFormFace';
import { useRowDeletion } from '../../common/useRowDeletion';
import { useWindowedList, type WindowedSource } from '../../common/useWindowedList';
import { ClientDetails } from './ClientDetails';
import { ClientForm } from './ClientForm';
import {
  type ClientEntry,
  clientsPage,
  countClients,
  deleteClient,
  draftOf,
  emptyDraft,
  loadRepresentativeOptions,
  type RepresentativeOption,
  saveClient,
} from './queries';
import { ClientStatusBadge } from './StatusBadge';
import { CLIENT_TEXTS } from './texts';

const CLIENT_SOURCE: WindowedSource<ClientEntry> = { count: countClients, page: clientsPage };

export function ClientsSection(inputs: SectionInputs) {
  const { lang, t } = useLanguage();
  const texts = CLIENT_TEXTS[lang];

  const [filter, setFilter] = useState('');
  // A wholesaler's file may hold tens of thousands of clients: the database filters, the table reads pages.
  const list = useWindowedList(CLIENT_SOURCE, filter, 'Error fetching clients from SQLite:');
  const form = useFormFace(emptyDraft, list.reload);
  const deletion = useRowDeletion(
    (client: ClientEntry) => deleteClient(client.id),
    'Failed to delete client:',
    list.reload,
  );
  const [representatives, setRepresentatives] = useState<readonly RepresentativeOption[]>([]);
  const [editing, setEditing] = useState<ClientEntry | null>(null);
  const [shown, setShown] = useState<ClientEntry | null>(null);
  const [statementOf, setStatementOf] = useState<ClientEntry | null>(null);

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
      table={{
        ...windowedTable(list),
        columns: [
          { header: t.clientNameLabel, width: '24%' },
          { header: t.complianceInfo, width: '19%' },
          { header: t.labelClientPhone, width: '17%' },
          { header: t.city, width: '15%' },
          { header: t.statusLabel, width: '15%' },
          { header: 'Actions', width: '10%' },
        ],
        rowKey: (client) => client.id,
        rowAttributes: (client) => ({ 'data-client-id': client.id }),
        onActivate: setShown,
        renderCells: (client) => (
          <>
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
                  ...recordActions(t, { view: () => setShown(client), edit: () => openForm(client) }),
                  {
                    id: 'statement',
                    label: STATEMENT_TEXTS[lang].open,
                    onSelect: () => setStatementOf(client),
                  },
                  ...recordActions(t, { remove: () => deletion.ask(client) }),
                ]}
              />
            </td>
          </>
        ),
      }}
      emptyText={texts.empty}
    >
      <ClientDetails
        client={shown}
        onEdit={(client) => openForm(client)}
        onStatement={(client) => {
          setShown(null);
          setStatementOf(client);
        }}
        onClose={() => setShown(null)}
      />
      {statementOf !== null && (
        <StatementPreview
          client={statementOf}
          workspaceId={inputs.workspaceId}
          onClose={() => setStatementOf(null)}
        />
      )}
      <ConfirmDelete
        deletion={deletion}
        title={texts.deleteTitle}
        message={(client) => texts.deleteMessage(client.name)}
        confirmLabel={texts.delete}
        cancelLabel={texts.cancel}
      />
    </ListScreenFrame>
  );
}
