// Stands between the shell and its faces: when the local database cannot be opened, whichever screen
// asked for it, the error screen takes the place of everything below the title bar until a retry opens
// the database. A face that needs the database from its first moment (`openFirst`) is shown only once the
// database is open, so none of its screens is left waiting on a load that failed.

import type { ComponentChildren, JSX } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { onDatabaseLoadFailure, openDatabase } from '../data/sql';
import { useLanguage } from '../i18n/language';
import { describeLoadFailure, type DatabaseFailure } from './databaseFailure';
import { DatabaseErrorScreen } from './DatabaseErrorScreen';

export function DatabaseGate(props: { openFirst: boolean; children: ComponentChildren }): JSX.Element {
  const { lang } = useLanguage();
  const [failure, setFailure] = useState<DatabaseFailure | null>(null);
  const [open, setOpen] = useState(false);
  const [retrying, setRetrying] = useState(false);
  const [retryFailed, setRetryFailed] = useState(false);
  // Bumped when the database opens, so that a description of an older failure arriving late is dropped.
  const generation = useRef(0);

  useEffect(
    () =>
      onDatabaseLoadFailure((text) => {
        const asked = generation.current;
        void describeLoadFailure(text).then((described) => {
          if (generation.current === asked) setFailure(described);
        });
      }),
    [],
  );

  const opened = useCallback(() => {
    generation.current += 1;
    setFailure(null);
    setOpen(true);
  }, []);

  useEffect(() => {
    // A failure reaches the listener above.
    if (props.openFirst && !open) openDatabase().then(opened, () => undefined);
  }, [props.openFirst, open, opened]);

  const retry = useCallback(() => {
    setRetrying(true);
    openDatabase().then(
      () => {
        setRetryFailed(false);
        setRetrying(false);
        opened();
      },
      () => {
        setRetryFailed(true);
        setRetrying(false);
      },
    );
  }, [opened]);

  if (failure !== null) {
    return (
      <DatabaseErrorScreen failure={failure} retrying={retrying} retryFailed={retryFailed} onRetry={retry} />
    );
  }
  if (props.openFirst && !open) {
    return (
      <div class="database-opening" aria-busy="true">
        <span>{lang === 'fr' ? 'Ouverture des données…' : 'Opening your data…'}</span>
      </div>
    );
  }
  return <>{props.children}</>;
}
