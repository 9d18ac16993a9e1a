// The first-run screen: sign in through the system browser, wait for the cloud service to report the
// sign-in, write the user and workspace, run the first synchronisation with its progress, then hand over
// to the shell. A sign-in token is good for one approval within minutes, so each attempt makes a new one,
// except a retry after the first run failed: that sign-in was approved, and the host still holds its access.

import { Check, Copy, Globe, Loader2, RefreshCw, Wifi } from 'lucide-preact';
import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { LocalSettings } from '../data/settings';
import {
  fetchSignInOutcome,
  newSignInToken,
  openInBrowser,
  runSync,
  signInPageUrl,
  type SignInResult,
  type SyncOutcome,
  type SyncProgress,
} from './cloud';
import { holdRenumberings } from './renumbering';
import { seedSignedInRows, setupFailureText } from './seeding';
import { SYNC_TEXTS, type SyncPhase } from './texts';
import './setup.css';

export type SetupState = 'idle' | 'authorizing' | 'seeding' | 'syncing' | 'success';

export const POLL_INTERVAL_MS = 2_000;
export const COMPLETE_DELAY_MS = 1_000;

/** The outside calls of the screen; tests replace them. */
export interface SetupServices {
  signInPageUrl(token: string): Promise<string>;
  openInBrowser(url: string): Promise<void>;
  fetchSignInOutcome(token: string): Promise<SignInResult>;
  seed(result: SignInResult): Promise<string>;
  runSync(workspaceId: string, onProgress: SyncProgress): Promise<SyncOutcome>;
}

const defaultServices: SetupServices = {
  signInPageUrl,
  openInBrowser,
  fetchSignInOutcome,
  seed: (result) => seedSignedInRows(result),
  runSync: (workspaceId, onProgress) => runSync(workspaceId, onProgress),
};

interface Progress {
  step: SyncPhase | null;
  percent: number;
}

export function SetupScreen(props: {
  onComplete: (workspaceId: string) => void;
  settings?: LocalSettings;
  services?: SetupServices;
}): JSX.Element {
  const services = props.services ?? defaultServices;
  const [settings] = useState(() => props.settings ?? new LocalSettings());
  const [token, setToken] = useState(newSignInToken);
  const approvedRef = useRef(false);
  const [state, setState] = useState<SetupState>('idle');
  const [error, setError] = useState<string | null>(null);
  const [progress, setProgress] = useState<Progress>({ step: null, percent: 0 });
  // The address to show when no browser could be opened: the sign-in must never happen inside the app.
  const [manualUrl, setManualUrl] = useState<string | null>(null);
  const onCompleteRef = useRef(props.onComplete);
  onCompleteRef.current = props.onComplete;

  const complete = async (result: SignInResult) => {
    setState('seeding');
    try {
      const workspaceId = await services.seed(result);
      setProgress({ step: 'start', percent: 0 });
      setState('syncing');
      const outcome = await services.runSync(workspaceId, (step, percent) => setProgress({ step, percent }));
      // Told on the main layout: the reload below would take a notice shown now away within a second.
      holdRenumberings(outcome.renumbered);
      setState('success');
      settings.markSetupCompleted();
      settings.activeWorkspaceId = workspaceId;
      setTimeout(() => onCompleteRef.current(workspaceId), COMPLETE_DELAY_MS);
    } catch (failure) {
      console.error('Seeding/Sync failed:', failure);
      setState('idle');
      setError(setupFailureText(failure));
    }
  };
  const completeRef = useRef(complete);
  completeRef.current = complete;

  // Every 2 s while authorizing, ask how the sign-in stands; leaving the state stops asking.
  useEffect(() => {
    if (state !== 'authorizing') return;
    let active = true;
    const poll = () => {
      services.fetchSignInOutcome(token).then(
        (result) => {
          if (!active || result.success !== true) return;
          active = false;
          approvedRef.current = true;
          window.clearInterval(timer);
          void completeRef.current(result);
        },
        (failure: unknown) => {
          if (active) console.error('Polling error:', failure);
        },
      );
    };
    const timer = window.setInterval(poll, POLL_INTERVAL_MS);
    return () => {
      active = false;
      window.clearInterval(timer);
    };
  }, [state, services, token]);

  const signIn = async () => {
    setError(null);
    setManualUrl(null);
    setState('authorizing');
    const attempt = approvedRef.current ? token : newSignInToken();
    setToken(attempt);
    let url: string;
    try {
      url = await services.signInPageUrl(attempt);
    } catch (failure) {
      console.error('Failed to open browser:', failure);
      setState('idle');
      setError(setupFailureText(failure));
      return;
    }
    try {
      await services.openInBrowser(url);
    } catch (failure) {
      console.error('Failed to open browser:', failure);
      setManualUrl(url);
    }
  };

  return (
    <main class="setup-screen" data-setup-state={state}>
      <div class="setup-card">
        {state === 'idle' && (
          <>
            <img src="/zellivant.svg" alt="" width={64} height={64} />
            <h1>Setup Zellivant Client</h1>
            <p>Connectez votre client local à votre espace cloud.</p>
            {error !== null && (
              <p class="setup-error" role="alert">
                {error}
              </p>
            )}
            <button type="button" class="primary-button setup-sign-in" onClick={() => void signIn()}>
              <Globe size={16} />
              <span>Sign in with Browser / Google</span>
            </button>
          </>
        )}
        {state === 'authorizing' && (
          <>
            <Loader2 class="setup-spinner" size={40} aria-hidden="true" />
            <h1>Waiting for authorization</h1>
            <p>
              Please complete the sign-in on the browser tab that opened. Once signed in and authorized, the
              client will connect automatically.
            </p>
            {manualUrl !== null && <ManualAddress url={manualUrl} />}
            <button type="button" class="secondary-button" onClick={() => setState('idle')}>
              Cancel / Annuler
            </button>
          </>
        )}
        {state === 'seeding' && (
          <>
            <Loader2 class="setup-spinner" size={40} aria-hidden="true" />
            <h1>Initializing Client</h1>
          </>
        )}
        {(state === 'syncing' || state === 'success') && (
          <>
            {state === 'syncing' ? (
              <RefreshCw class="setup-sync-icon" size={40} aria-hidden="true" />
            ) : (
              <span class="setup-check" aria-hidden="true">
                <Check size={28} />
              </span>
            )}
            <h1>{state === 'syncing' ? 'Synchronizing Database Cache' : 'Setup Complete!'}</h1>
            <p>
              {state === 'syncing'
                ? 'Downloading product catalogs, clients, and documents...'
                : 'Zellivant Desktop is ready for offline operation.'}
            </p>
            <div class="setup-progress">
              <div class="setup-progress-text">
                <span class="setup-progress-message">
                  {progress.step === null ? '' : SYNC_TEXTS[settings.language].steps[progress.step]}
                </span>
                <span class="setup-progress-percent">{`${progress.percent}%`}</span>
              </div>
              <div
                class="setup-progress-bar"
                role="progressbar"
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={progress.percent}
              >
                <div class="setup-progress-fill" style={{ width: `${progress.percent}%` }} />
              </div>
            </div>
            <p class="setup-warning">Do not close the application during initial sync</p>
          </>
        )}
      </div>
      {state === 'idle' && (
        <p class="setup-note">
          <Wifi size={14} />
          <span>Internet / Wi-Fi Connection Required</span>
        </p>
      )}
    </main>
  );
}

/** The sign-in address with a copy button, for when the desktop has no browser to open it in. */
function ManualAddress({ url }: { url: string }): JSX.Element {
  const [copied, setCopied] = useState(false);
  const copy = () => {
    navigator.clipboard.writeText(url).then(
      () => setCopied(true),
      (failure: unknown) => console.error('Failed to copy the address:', failure),
    );
  };
  return (
    <div class="setup-manual" role="status">
      <p>
        No browser could be opened. Open this address in a browser to sign in / Aucun navigateur n'a pu être
        ouvert : ouvrez cette adresse pour vous connecter.
      </p>
      <div class="setup-manual-row">
        <code class="setup-manual-url">{url}</code>
        <button
          type="button"
          class="icon-button"
          title="Copy / Copier"
          aria-label="Copy / Copier"
          onClick={copy}
        >
          {copied ? <Check size={16} /> : <Copy size={16} />}
        </button>
      </div>
    </div>
  );
}
