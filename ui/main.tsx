// Entry point of the page. For now it only proves the road from the page to the database; the shell with
// its providers takes this place later.

import '@fontsource/outfit/latin-400.css';
import '@fontsource/outfit/latin-500.css';
import '@fontsource/outfit/latin-600.css';
import '@fontsource/montserrat/latin-600.css';
import '@fontsource/montserrat/latin-700.css';
import '@fontsource/cormorant-garamond/latin-600.css';
import './styles.css';

import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';

import { errorText } from './data/invoke';
import { select } from './data/sql';

type DatabaseStatus =
  { kind: 'loading' } | { kind: 'ready'; migrations: number } | { kind: 'error'; text: string };

function DatabaseStatusLine() {
  const [status, setStatus] = useState<DatabaseStatus>({ kind: 'loading' });

  useEffect(() => {
    let current = true;
    select<{ count: number }>('SELECT COUNT(*) AS count FROM migration_ledger').then(
      (rows) => current && setStatus({ kind: 'ready', migrations: rows[0]?.count ?? 0 }),
      (failure: unknown) => current && setStatus({ kind: 'error', text: errorText(failure) }),
    );
    return () => {
      current = false;
    };
  }, []);

  const text =
    status.kind === 'loading'
      ? 'Opening database…'
      : status.kind === 'ready'
        ? `Database ready (${status.migrations} migrations)`
        : `Database error: ${status.text}`;
  return (
    <p id="db-status" class={`status status-${status.kind}`}>
      {text}
    </p>
  );
}

function App() {
  return (
    <main class="splash">
      <img class="splash-logo" src="/logo.svg" alt="" width={72} height={72} />
      <h1 class="splash-title">Zellivant</h1>
      <DatabaseStatusLine />
    </main>
  );
}

const root = document.getElementById('root');
if (root !== null) render(<App />, root);
