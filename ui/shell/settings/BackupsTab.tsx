// The backups tab: the folder copies go to, a copy now, the copies already there, and the restore of a
// copy. A restore is checked by the host first; a copy it refuses is named in the words of the data error
// screen and the current data stay as they were. A restore that went through restarts the interface on
// the restored file.

import { DatabaseBackup, FolderOpen, History, Loader2, RotateCcw } from 'lucide-preact';
import type { JSX } from 'preact';
import { useEffect, useState } from 'preact/hooks';

import { errorText } from '../../data/invoke';
import type { Language } from '../../data/settings';
import { useLanguage } from '../../i18n/language';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { databaseProblemTitle } from '../DatabaseErrorScreen';
import { backupStatus, type BackupStatus, backUpNow, chooseBackupFolder, restoreBackup } from './backups';
import type { TabContext } from './status';

const TEXTS = {
  fr: {
    title: 'Sauvegardes',
    subtitle:
      'Une copie complète de vos données, faite sans interrompre le travail. Gardez-en une sur un autre disque ou une clé USB.',
    folder: 'Dossier des sauvegardes',
    changeFolder: 'Changer de dossier…',
    backUpNow: 'Sauvegarder maintenant',
    restore: 'Restaurer…',
    daily:
      'Une copie est faite chaque jour au premier démarrage ; les 7 dernières copies quotidiennes et 4 copies hebdomadaires sont gardées.',
    copies: 'Copies dans ce dossier',
    none: 'Aucune copie dans ce dossier pour le moment.',
    saved: (name: string) => `Sauvegarde enregistrée : ${name}`,
    failed: 'La sauvegarde a échoué : ',
    restoreTitle: 'Restaurer une sauvegarde ?',
    restoreMessage:
      "Toutes les données actuelles seront remplacées par celles de la copie choisie. Une copie des données actuelles est faite d'abord, puis Zellivant redémarre.",
    restoreConfirm: 'Choisir la copie…',
    cancel: 'Annuler',
    refused: (title: string, message: string) =>
      `${title}. Vos données actuelles n'ont pas été modifiées.${message === '' ? '' : ` (${message})`}`,
    restoreFailed: 'La restauration a échoué : ',
    checking: (name: string) => `Vérification de ${name} et copie des données actuelles…`,
  },
  en: {
    title: 'Backups',
    subtitle:
      'A complete copy of your data, made without stopping work. Keep one on another disk or a USB drive.',
    folder: 'Backup folder',
    changeFolder: 'Change folder…',
    backUpNow: 'Back up now',
    restore: 'Restore…',
    daily:
      'A copy is made every day at the first start; the last 7 daily copies and 4 weekly copies are kept.',
    copies: 'Copies in this folder',
    none: 'No copy in this folder yet.',
    saved: (name: string) => `Backup saved: ${name}`,
    failed: 'The backup failed: ',
    restoreTitle: 'Restore a backup?',
    restoreMessage:
      'All current data will be replaced by the chosen copy. A copy of the current data is made first, then Zellivant restarts.',
    restoreConfirm: 'Choose the copy…',
    cancel: 'Cancel',
    refused: (title: string, message: string) =>
      `${title}. Your current data have not been changed.${message === '' ? '' : ` (${message})`}`,
    restoreFailed: 'The restore failed: ',
    checking: (name: string) => `Checking ${name} and copying the current data…`,
  },
};

function sizeText(bytes: number, lang: Language): string {
  const megabytes = bytes / (1024 * 1024);
  const figure = megabytes >= 10 ? megabytes.toFixed(0) : megabytes.toFixed(1);
  return `${lang === 'fr' ? figure.replace('.', ',') : figure} ${lang === 'fr' ? 'Mo' : 'MB'}`;
}

function timeText(seconds: number, lang: Language): string {
  return new Intl.DateTimeFormat(lang === 'fr' ? 'fr-FR' : 'en-GB', {
    dateStyle: 'medium',
    timeStyle: 'short',
  }).format(new Date(seconds * 1000));
}

export function BackupsTab({ busy, setBusy, status }: TabContext): JSX.Element {
  const { lang } = useLanguage();
  const texts = TEXTS[lang];
  const [state, setState] = useState<BackupStatus | null>(null);
  const [confirming, setConfirming] = useState(false);
  /** While the host checks the chosen copy: its name. */
  const [checking, setChecking] = useState<string | null>(null);

  const refresh = async () => {
    try {
      setState(await backupStatus());
    } catch (failure) {
      console.error('Failed to list the backups:', failure);
    }
  };

  useEffect(() => {
    void refresh();
  }, []);

  const run = async (work: () => Promise<void>, failureText: string) => {
    status.clear();
    setBusy(true);
    try {
      await work();
    } catch (failure) {
      status.error(`${failureText}${errorText(failure)}`);
    } finally {
      setBusy(false);
      await refresh();
    }
  };

  const backUp = () =>
    run(async () => {
      status.success(texts.saved(await backUpNow()));
    }, texts.failed);

  const changeFolder = () =>
    run(async () => {
      await chooseBackupFolder();
    }, texts.failed);

  const restore = () => {
    setConfirming(false);
    void run(async () => {
      let outcome;
      try {
        outcome = await restoreBackup(setChecking);
      } finally {
        setChecking(null);
      }
      if (outcome.kind === 'refused') {
        status.error(texts.refused(databaseProblemTitle(outcome.cause, lang), outcome.message));
      } else if (outcome.kind === 'restored') {
        // Every screen starts again on the restored file.
        window.location.reload();
      }
    }, texts.restoreFailed);
  };

  return (
    <div class="settings-card" data-settings-form="backups">
      <header class="settings-card-header">
        <div>
          <h2>
            <DatabaseBackup size={18} aria-hidden="true" /> {texts.title}
          </h2>
          <p class="settings-muted">{texts.subtitle}</p>
        </div>
      </header>

      <div class="settings-field settings-field-wide">
        <span class="settings-label">{texts.folder}</span>
        <div class="settings-backup-folder">
          <code data-backup-folder>{state?.folder ?? '…'}</code>
          <button
            type="button"
            class="settings-button"
            disabled={busy}
            onClick={() => void changeFolder()}
            data-backup-choose-folder
          >
            <FolderOpen size={16} aria-hidden="true" />
            <span>{texts.changeFolder}</span>
          </button>
        </div>
        <p class="settings-muted">{texts.daily}</p>
      </div>

      <div class="settings-field settings-field-wide">
        <span class="settings-label">
          <History size={14} aria-hidden="true" /> {texts.copies}
        </span>
        {state !== null && state.copies.length === 0 ? (
          <p class="settings-muted">{texts.none}</p>
        ) : (
          <ul class="settings-backup-list" data-backup-list>
            {(state?.copies ?? []).slice(0, 8).map((copy) => (
              <li key={copy.name} data-backup-copy={copy.name}>
                <span class="settings-backup-name">{copy.name}</span>
                <span class="settings-muted">{timeText(copy.modified, lang)}</span>
                <span class="settings-muted">{sizeText(copy.bytes, lang)}</span>
              </li>
            ))}
          </ul>
        )}
      </div>

      {checking !== null ? (
        <p class="settings-muted settings-backup-progress" role="status" data-backup-checking>
          <Loader2 size={14} aria-hidden="true" class="settings-spinner" /> {texts.checking(checking)}
        </p>
      ) : null}

      <div class="settings-actions settings-actions-split">
        <button
          type="button"
          class="settings-button"
          disabled={busy}
          onClick={() => setConfirming(true)}
          data-backup-restore
        >
          <RotateCcw size={16} aria-hidden="true" />
          <span>{texts.restore}</span>
        </button>
        <button
          type="button"
          class="primary-button"
          disabled={busy}
          onClick={() => void backUp()}
          data-backup-now
        >
          <DatabaseBackup size={16} aria-hidden="true" />
          <span>{texts.backUpNow}</span>
        </button>
      </div>

      <ConfirmDialog
        open={confirming}
        title={texts.restoreTitle}
        message={texts.restoreMessage}
        confirmLabel={texts.restoreConfirm}
        cancelLabel={texts.cancel}
        danger
        onConfirm={restore}
        onCancel={() => setConfirming(false)}
      />
    </div>
  );
}
