import { describe, expect, it } from 'vitest';

import { DICTIONARY_KEYS, dictionaries, dictionaryFor, en, fr, label, type Dictionary } from './dictionary';

describe('dictionary tables', () => {
  it('lists 225 distinct keys', () => {
    expect(DICTIONARY_KEYS.length).toBe(225);
    expect(new Set(DICTIONARY_KEYS).size).toBe(225);
  });

  it.each([
    ['fr', fr],
    ['en', en],
  ] as const)('%s carries exactly the listed keys, each with a non-blank text', (_lang, table) => {
    expect(Object.keys(table).sort()).toEqual([...DICTIONARY_KEYS].sort());
    const blank = DICTIONARY_KEYS.filter((key) => table[key].trim() === '');
    expect(blank).toEqual([]);
  });

  it('gives the table of the current language, and French for a language without one', () => {
    expect(dictionaries).toEqual({ fr, en });
    expect(dictionaryFor('en')).toBe(en);
    expect(dictionaryFor('fr')).toBe(fr);
    expect(dictionaryFor('ar')).toBe(fr);
    expect(dictionaryFor('EN')).toBe(fr);
  });

  // Texts the screens rely on word for word: shared vocabulary, badges, validation messages.
  it.each([
    ['navDashboard', 'Tableau de bord', 'Dashboard'],
    ['navPortfolio', 'Portefeuille', 'Portfolio'],
    ['navDeliveryNotes', 'Bons de Livraison', 'Delivery Notes'],
    ['navCommerciaux', 'Commerciaux', 'Sales Reps'],
    ['navReports', 'Rapports', 'Reports'],
    ['navSettings', 'Paramètres', 'Settings'],
    ['invoice', 'FACTURE', 'INVOICE'],
    ['avoir', 'AVOIR', 'CREDIT NOTE'],
    ['roleOwner', 'Propriétaire', 'Owner'],
    ['roleMember', 'Membre', 'Member'],
    ['statusSubmitted', "Remis à l'encaissement", 'Submitted for collection'],
    ['statusUnpaid', 'Impayé / Rejeté', 'Unpaid / Rejected'],
    ['vatLabel', 'TVA ({rate}%)', 'VAT ({rate}%)'],
    ['vatMedium', '10% (Intermédiaire)', '10% (Medium)'],
    ['bankAccountLabel', 'Compte Bancaire / RIB (24 chiffres)', 'Bank Account / RIB (24 digits)'],
    ['syncing', 'Synchronisation en cours...', 'Synchronizing...'],
    ['errorDesynced', 'Erreur / Désynchronisé', 'Error / Desynced'],
    ['clientNameRequired', 'Le nom du client est requis.', 'Client name is required.'],
    ['clientSaveError', "Échec de l'enregistrement du client.", 'Failed to save client.'],
    ['clientNameLabel', 'Nom du Client / Entreprise *', 'Client/Company Name *'],
    [
      'productSkuRequired',
      'Le SKU, la désignation et le prix de base sont requis.',
      'SKU, designation, and base price are required.',
    ],
    ['salesRepRequired', 'Veuillez renseigner un nom.', 'Please enter a name.'],
    ['saveChanges', 'Enregistrer', 'Save Changes'],
    ['none', 'Aucun', 'None'],
    ['city', 'Ville', 'City'],
    ['actions', 'Actions', 'Actions'],
    ['newInvoice', 'Nouvelle Facture', 'New Invoice'],
    ['lastSyncedNever', 'Jamais', 'Never'],
    ['portfolioBills', 'Portefeuille Effets (Traites)', 'Bills Portfolio (Drafts)'],
    ['companyNameLabel', 'Raison sociale / Nom', 'Company / Business Name'],
    ['cnssLabel', 'N° CNSS', 'CNSS Number'],
  ] as const)('%s reads "%s" / "%s"', (key, french, english) => {
    expect(fr[key]).toBe(french);
    expect(en[key]).toBe(english);
  });
});

describe('label', () => {
  // A table with holes, as an older or partial table would be at run time.
  const partial = { ...fr, city: '', actions: undefined } as unknown as Dictionary;

  it.each([
    ['a present text wins over the fallback', fr, 'navClients', 'Customers', 'Clients'],
    ['a present text without fallback', en, 'roleOwner', undefined, 'Owner'],
    ['an empty text gives the fallback', partial, 'city', 'Ville', 'Ville'],
    ['a missing key gives the fallback', partial, 'actions', 'Actions', 'Actions'],
    ['the fallback stands in its own language', { ...en, city: '' }, 'city', 'Ville', 'Ville'],
    ['an empty text without fallback gives the empty text', partial, 'city', undefined, ''],
    ['a missing key without fallback gives the empty text', partial, 'actions', undefined, ''],
    ['braces stay as written', en, 'vatLabel', 'VAT', 'VAT ({rate}%)'],
  ] as const)('%s', (_case, table, key, fallback, expected) => {
    expect(label(table, key, fallback)).toBe(expected);
  });
});
