// The draft a document form edits, and its loading: when the form opens it reads its pickers, then
// either proposes a number or reads the edited document (and, for an invoice, its cheques and bills).

import { useEffect, useState } from 'preact/hooks';

import { type InvoiceInstruments, loadInvoiceInstruments } from '../payments/model';
import type { DocumentKind } from './kinds';
import { blankLine, type CatalogueProduct, type DocumentLine, editLines } from './model';
import {
  type ClientOption,
  type DriverOption,
  loadCatalogue,
  loadClientOptions,
  loadDocumentForEdit,
  loadDriverOptions,
  loadRepresentativeOptions,
  proposeNumber,
  type RepresentativeOption,
} from './queries';

export interface Lookups {
  clients: ClientOption[];
  catalogue: CatalogueProduct[];
  drivers: DriverOption[];
  representatives: RepresentativeOption[];
}

const NO_LOOKUPS: Lookups = { clients: [], catalogue: [], drivers: [], representatives: [] };

/** A rate fraction as the percentage the field shows: 0.05 → "5". */
export const percentText = (rate: number | null) =>
  rate === null ? '0' : String(Number((rate * 100).toFixed(4)));

/** The rate field's text as a fraction; not a number counts as 0. */
export function typedRate(text: string): number {
  const value = Number(text);
  return Number.isFinite(value) && text.trim() !== '' ? value / 100 : 0;
}

/** The header fields of the draft as typed. */
export interface DraftHeader {
  number: string;
  clientId: string;
  driverId: string;
  commercialId: string;
  /** The commission rate field's text, a percentage. */
  rateText: string;
  notes: string;
}

const EMPTY_HEADER: DraftHeader = {
  number: '',
  clientId: '',
  driverId: '',
  commercialId: '',
  rateText: '0',
  notes: '',
};

export interface DraftLoad {
  kind: DocumentKind;
  editingId: string | null;
  workspaceId: string;
  /** The edited document's dates, handed to the screen that keeps them. */
  onDates: (dates: { issueDate: string; dueDate: string }) => void;
  /** The issue date the form started with, for an edited document without a due date. */
  issueDate: string;
}

export function useDraft(load: DraftLoad) {
  const { kind } = load;
  const [lookups, setLookups] = useState<Lookups>(NO_LOOKUPS);
  const [header, setHeader] = useState<DraftHeader>(EMPTY_HEADER);
  const [lines, setLines] = useState<DocumentLine[]>(() => [blankLine()]);
  const [instruments, setInstruments] = useState<InvoiceInstruments | null>(null);
  const change = (part: Partial<DraftHeader>) => setHeader((current) => ({ ...current, ...part }));

  useEffect(() => {
    let live = true;
    void (async () => {
      const loaded = await loadLookups(kind, load.workspaceId);
      if (live) setLookups(loaded);
      if (load.editingId === null) {
        const proposed = await proposeNumber(kind.code).catch((failure: unknown) => {
          console.error('Failed to propose a number:', failure);
          return '';
        });
        if (live) change({ number: proposed });
        return;
      }
      const document = await loadDocumentForEdit(load.editingId).catch((failure: unknown) => {
        console.error('Failed to load the document:', failure);
        return null;
      });
      if (!live || document === null) return;
      const { row } = document;
      setHeader({
        number: row.number,
        clientId: row.clientId,
        driverId: row.driverId,
        commercialId: row.commercialId,
        rateText: percentText(row.commissionRate),
        notes: row.notes,
      });
      load.onDates({ issueDate: row.issueDate, dueDate: row.dueDate || load.issueDate });
      setLines(editLines(document.lines, loaded.catalogue));
      if (kind.paymentsFollowTotal) {
        loadInvoiceInstruments(load.editingId).then(
          (found) => live && setInstruments(found),
          (failure: unknown) => console.error("Failed to load the invoice's cheques and bills:", failure),
        );
      }
    })();
    return () => {
      live = false;
    };
    // The form opens once per document; later changes of the props do not reload it.
  }, []);

  return { lookups, header, change, lines, setLines, instruments };
}

/** The pickers' lists; a failed read leaves them empty (the form still opens). */
async function loadLookups(kind: DocumentKind, workspaceId: string): Promise<Lookups> {
  try {
    const [clients, catalogue, drivers, representatives] = await Promise.all([
      loadClientOptions(kind.placeholderClients),
      loadCatalogue(),
      kind.fields.includes('driver') ? loadDriverOptions() : Promise.resolve([]),
      kind.fields.includes('representative') ? loadRepresentativeOptions(workspaceId) : Promise.resolve([]),
    ]);
    return { clients, catalogue, drivers, representatives };
  } catch (failure) {
    console.error('Failed to load lookup data:', failure);
    return NO_LOOKUPS;
  }
}
