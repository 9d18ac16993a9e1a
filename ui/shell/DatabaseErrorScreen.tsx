// The screen shown in place of everything below the title bar when the local database cannot be opened:
// what happened in plain words, which file, what the user can do, and the database's own message.

import { DatabaseZap, FolderOpen, RotateCw, X } from 'lucide-preact';
import { Fragment, type JSX } from 'preact';

import { errorText } from '../data/invoke';
import { closeWindow } from '../data/window';
import { LanguagePicker } from '../i18n/LanguagePicker';
import { useLanguage } from '../i18n/language';
import { toast } from '../widgets/toast';
import { openDatabaseFolder, type DatabaseFailure, type DatabaseFailureCause } from './databaseFailure';
import { ThemeToggle } from './ThemeToggle';
import './database-error.css';

interface CauseTexts {
  title: string;
  explanation: string;
  /** The first thing to try. */
  remedy: string;
  /** Whether putting a copy in place can help. */
  restoreHelps: boolean;
}

interface ScreenTexts {
  eyebrow: string;
  file: string;
  newestCopy: string;
  newestCopyNote: string;
  whatToDo: string;
  restore: string;
  openFolder: string;
  close: string;
  retrying: string;
  stillFailing: string;
  databaseSays: string;
  causes: Record<DatabaseFailureCause, CauseTexts>;
}

const TEXTS: Record<'fr' | 'en', ScreenTexts> = {
  fr: {
    eyebrow: 'Données inaccessibles',
    file: 'Fichier',
    newestCopy: 'Dernière copie',
    newestCopyNote: 'faite automatiquement avant la dernière mise à jour',
    whatToDo: 'Que faire ?',
    restore:
      'Pour restaurer une copie : ouvrez le dossier, mettez local_erp.db de côté (renommez-le), copiez la sauvegarde sous le nom local_erp.db, puis cliquez sur Réessayer.',
    openFolder: 'Ouvrir le dossier',
    close: 'Fermer Zellivant',
    retrying: 'Nouvel essai…',
    stillFailing: 'Nouvel essai effectué : le problème persiste.',
    databaseSays: 'Message de la base de données :',
    causes: {
      empty: {
        title: 'Le fichier de données est vide',
        explanation:
          "local_erp.db ne contient aucune donnée (0 octet) : c'est ce que laisse une copie interrompue. Zellivant n'a pas modifié le fichier.",
        remedy:
          "Copiez à nouveau le fichier depuis sa source ou restaurez une sauvegarde. Si cet ordinateur n'a jamais contenu de données, supprimez le fichier vide puis réessayez pour repartir de zéro.",
        restoreHelps: true,
      },
      'not-a-database': {
        title: "Ce fichier n'est pas une base de données Zellivant lisible",
        explanation:
          "Le fichier est endommagé ou incomplet (copie interrompue, disque ou clé USB défaillants), ou un autre type de fichier a pris sa place. Zellivant ne l'a pas modifié.",
        remedy:
          'Remettez à sa place une copie saine de local_erp.db — une sauvegarde ou l’original complet — puis réessayez.',
        restoreHelps: true,
      },
      'newer-version': {
        title: 'Ce fichier a été créé par une version plus récente de Zellivant',
        explanation:
          "Ses données ont été mises à jour par une version de Zellivant plus récente que celle-ci, qui ne peut pas les lire sans risque. Zellivant n'a pas modifié le fichier.",
        remedy:
          'Installez la version plus récente de Zellivant sur cet ordinateur, ou restaurez une copie faite par cette version.',
        restoreHelps: true,
      },
      'history-altered': {
        title: "L'historique des mises à jour de ce fichier a été modifié",
        explanation:
          "Le registre des mises à jour conservé dans le fichier ne correspond pas à cette version : une mise à jour s'est interrompue, ou un autre outil a modifié le fichier. Zellivant ne l'a pas modifié.",
        remedy:
          'Restaurez la copie faite avant la dernière mise à jour, ou une autre sauvegarde, puis réessayez. Votre support peut aussi réparer le fichier.',
        restoreHelps: true,
      },
      'read-only': {
        title: "Le disque refuse l'écriture du fichier de données",
        explanation:
          'Zellivant doit pouvoir écrire dans le fichier et dans son dossier. Le fichier ou le dossier est en lecture seule ou appartient à un autre utilisateur, ou bien le disque est plein ou monté en lecture seule.',
        remedy:
          "Donnez à votre compte le droit d'écrire dans le dossier et dans le fichier, ou libérez de l'espace disque, puis réessayez.",
        restoreHelps: false,
      },
      locked: {
        title: 'Le fichier de données est verrouillé par un autre programme',
        explanation:
          "Un autre programme garde local_erp.db ouvert et empêche Zellivant de l'utiliser : un outil de base de données, un logiciel de sauvegarde ou de synchronisation.",
        remedy: "Fermez ce programme ou attendez qu'il ait terminé, puis réessayez.",
        restoreHelps: false,
      },
      other: {
        title: "Le fichier de données n'a pas pu être ouvert",
        explanation: 'La base de données a signalé l’erreur ci-dessous en ouvrant local_erp.db.',
        remedy:
          "Réessayez ; si l'erreur persiste, restaurez une sauvegarde du fichier ou contactez votre support.",
        restoreHelps: true,
      },
    },
  },
  en: {
    eyebrow: 'Data unavailable',
    file: 'File',
    newestCopy: 'Newest copy',
    newestCopyNote: 'taken automatically before the last upgrade',
    whatToDo: 'What you can do',
    restore:
      'To restore a copy: open the folder, move local_erp.db aside (rename it), copy the backup to the name local_erp.db, then press Retry.',
    openFolder: 'Open folder',
    close: 'Close Zellivant',
    retrying: 'Retrying…',
    stillFailing: 'Tried again: the problem remains.',
    databaseSays: 'Database message:',
    causes: {
      empty: {
        title: 'The data file is empty',
        explanation:
          'local_erp.db holds no data at all (0 bytes): this is what a copy that stopped part-way leaves behind. Zellivant has left the file as it is.',
        remedy:
          'Copy the file again from where it came from, or restore a backup. If this computer never held any data, delete the empty file and retry to start afresh.',
        restoreHelps: true,
      },
      'not-a-database': {
        title: 'This file is not a readable Zellivant database',
        explanation:
          'The file is damaged or cut short (an interrupted copy, a failing disk or USB stick), or another kind of file was put in its place. Zellivant has not changed it.',
        remedy:
          'Put a sound copy of local_erp.db in its place (a backup, or the complete original), then retry.',
        restoreHelps: true,
      },
      'newer-version': {
        title: 'This file was made by a newer version of Zellivant',
        explanation:
          'Its data was upgraded by a more recent version of Zellivant than this one, which cannot read it safely. Zellivant has not changed the file.',
        remedy:
          'Install the newer version of Zellivant on this computer, or restore a copy made by this version.',
        restoreHelps: true,
      },
      'history-altered': {
        title: "This file's upgrade history has been altered",
        explanation:
          'The record of upgrades kept inside the file does not match this version: an upgrade stopped half-way, or another tool edited the file. Zellivant has not changed it.',
        remedy:
          'Restore the copy taken before the last upgrade, or another backup, then retry. Your support contact can also repair the file.',
        restoreHelps: true,
      },
      'read-only': {
        title: 'The disk refuses to write the data file',
        explanation:
          'Zellivant must be able to write to the file and to its folder. The file or the folder is read-only or belongs to another user, or the disk is full or mounted read-only.',
        remedy:
          'Give your account write access to the folder and the file, or free some disk space, then retry.',
        restoreHelps: false,
      },
      locked: {
        title: 'The data file is locked by another program',
        explanation:
          'Another program holds local_erp.db open and keeps Zellivant from using it: a database tool, a backup or a file-sync program.',
        remedy: 'Close that program or wait until it has finished, then retry.',
        restoreHelps: false,
      },
      other: {
        title: 'The data file could not be opened',
        explanation: 'The database reported the error below while opening local_erp.db.',
        remedy: 'Retry; if the error remains, restore a backup of the file or contact your support.',
        restoreHelps: true,
      },
    },
  },
};

/** A path that, when it must wrap, wraps after a folder separator rather than inside a name. */
function PathText(props: { path: string; [marker: `data-${string}`]: boolean }): JSX.Element {
  const { path, ...marker } = props;
  const parts = path.split('/');
  return (
    <code {...marker}>
      {parts.map((part, index) => (
        <Fragment key={index}>
          {part}
          {index < parts.length - 1 && (
            <>
              /<wbr />
            </>
          )}
        </Fragment>
      ))}
    </code>
  );
}

export interface DatabaseErrorScreenProps {
  failure: DatabaseFailure;
  /** A retry is under way. */
  retrying: boolean;
  /** The last retry failed again. */
  retryFailed: boolean;
  onRetry: () => void;
}

export function DatabaseErrorScreen({
  failure,
  retrying,
  retryFailed,
  onRetry,
}: DatabaseErrorScreenProps): JSX.Element {
  const { lang, t } = useLanguage();
  const text = TEXTS[lang];
  const cause = text.causes[failure.cause];

  const openFolder = () => {
    openDatabaseFolder().catch((error: unknown) => toast.error(`Error: ${errorText(error)}`));
  };

  return (
    <main class="database-error" data-database-error={failure.cause}>
      <div class="database-error-tools">
        <LanguagePicker />
        <ThemeToggle />
      </div>
      <section class="database-error-card" role="alert" aria-labelledby="database-error-title">
        <div class="database-error-icon" aria-hidden="true">
          <DatabaseZap size={26} />
        </div>
        <p class="database-error-eyebrow">{text.eyebrow}</p>
        <h1 id="database-error-title" class="database-error-title">
          {cause.title}
        </h1>
        <p class="database-error-explanation">{cause.explanation}</p>

        <dl class="database-error-files">
          <dt>{text.file}</dt>
          <dd>
            <PathText path={failure.path ?? 'local_erp.db'} data-database-path />
          </dd>
          {failure.backup !== null && (
            <>
              <dt>{text.newestCopy}</dt>
              <dd>
                <PathText path={failure.backup} data-database-backup />
                <span class="database-error-note">{text.newestCopyNote}</span>
              </dd>
            </>
          )}
        </dl>

        <h2 class="database-error-subtitle">{text.whatToDo}</h2>
        <ul class="database-error-steps">
          <li>{cause.remedy}</li>
          {cause.restoreHelps && <li>{text.restore}</li>}
        </ul>

        <div class="database-error-actions">
          <button
            type="button"
            class="widget-button widget-button-primary"
            data-action="retry"
            disabled={retrying}
            onClick={onRetry}
          >
            <RotateCw size={15} class={retrying ? 'database-error-spin' : undefined} />
            {retrying ? text.retrying : t.retry}
          </button>
          <button type="button" class="widget-button" data-action="open-folder" onClick={openFolder}>
            <FolderOpen size={15} />
            {text.openFolder}
          </button>
          <button
            type="button"
            class="widget-button"
            data-action="close"
            onClick={() => void closeWindow().catch(() => window.close())}
          >
            <X size={15} />
            {text.close}
          </button>
          {retryFailed && !retrying && (
            <span class="database-error-status" role="status">
              {text.stillFailing}
            </span>
          )}
        </div>

        <p class="database-error-message">
          <span>{text.databaseSays}</span> <code data-database-message>{failure.message}</code>
        </p>
      </section>
    </main>
  );
}

/** The heading this screen gives `cause`, for other places that refuse a data file in the same words. */
export function databaseProblemTitle(cause: DatabaseFailureCause, lang: 'fr' | 'en'): string {
  return TEXTS[lang].causes[cause].title;
}
