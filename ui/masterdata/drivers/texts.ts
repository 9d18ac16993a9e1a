// The drivers screen's words in both interface languages; the dictionary entries it uses fall back to
// these when they have no text.

import type { Language } from '../../data/settings';

export interface DriverTexts {
  title: string;
  subtitle: string;
  add: string;
  searchPlaceholder: string;
  refresh: string;
  columnName: string;
  columnPhone: string;
  columnPlate: string;
  columnStatus: string;
  noDrivers: string;
  formTitle: string;
  nameField: string;
  namePlaceholder: string;
  phoneField: string;
  phonePlaceholder: string;
  plateField: string;
  platePlaceholder: string;
  cancel: string;
  save: string;
  fillAllFields: string;
  saveError: string;
}

export const DRIVER_TEXTS: Record<Language, DriverTexts> = {
  fr: {
    title: 'Livreurs',
    subtitle: 'Gérez vos chauffeurs-livreurs.',
    add: 'Ajouter un Livreur',
    searchPlaceholder: 'Filtrer par nom ou plaque...',
    refresh: 'Refresh',
    columnName: 'Nom du Livreur',
    columnPhone: 'Téléphone',
    columnPlate: "Plaque d'Immatriculation",
    columnStatus: 'Statut',
    noDrivers: 'Aucun livreur trouvé dans le cache local.',
    formTitle: 'Ajouter un Nouveau Chauffeur-Livreur',
    nameField: 'Nom du Livreur *',
    namePlaceholder: 'e.g. Youssef El Amrani',
    phoneField: 'Numéro de Téléphone *',
    phonePlaceholder: 'e.g. +212 612-345678',
    plateField: "Plaque d'Immatriculation *",
    platePlaceholder: 'e.g. 12-A-3456',
    cancel: 'Annuler',
    save: 'Enregistrer le Livreur',
    fillAllFields: 'Veuillez remplir tous les champs.',
    saveError: "Échec de l'enregistrement du chauffeur.",
  },
  en: {
    title: 'Drivers',
    subtitle: 'Manage and assign drivers to delivery notes.',
    add: 'Add Offline Driver',
    searchPlaceholder: 'Filter by driver name or license plate...',
    refresh: 'Refresh',
    columnName: 'Driver Name',
    columnPhone: 'Phone Number',
    columnPlate: 'License Plate',
    columnStatus: 'Status',
    noDrivers: 'No drivers found in local database cache.',
    formTitle: 'Add New Offline Driver',
    nameField: 'Driver Name *',
    namePlaceholder: 'e.g. Youssef El Amrani',
    phoneField: 'Phone Number *',
    phonePlaceholder: 'e.g. +212 612-345678',
    plateField: 'License Plate *',
    platePlaceholder: 'e.g. 12-A-3456',
    cancel: 'Cancel',
    save: 'Save Offline Driver',
    fillAllFields: 'Please fill out all fields.',
    saveError: 'Failed to save driver.',
  },
};
