// The first-run screen, shown until setup has completed. Sign-in through the browser is not wired in yet,
// so only the initial face is shown and its button stays disabled.

import { Globe, Wifi } from 'lucide-preact';
import type { JSX } from 'preact';

export function SetupScreen(props: { error?: string | null; onSignIn?: () => void }): JSX.Element {
  return (
    <main class="setup-screen" data-setup-state="idle">
      <div class="setup-card">
        <img src="/zellivant.svg" alt="" width={64} height={64} />
        <h1>Setup Zellivant Client</h1>
        <p>Connectez votre client local à votre espace cloud.</p>
        {props.error && (
          <p class="setup-error" role="alert">
            {props.error}
          </p>
        )}
        <button type="button" class="primary-button" disabled={!props.onSignIn} onClick={props.onSignIn}>
          <Globe size={16} />
          <span>Sign in with Browser / Google</span>
        </button>
      </div>
      <p class="setup-note">
        <Wifi size={14} />
        <span>Internet / Wi-Fi Connection Required</span>
      </p>
    </main>
  );
}
