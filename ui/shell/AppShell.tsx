// The top of the interface: the setup gate, the workspace context, the layout (title bar, sidebar,
// header, content) and the wiring between sections, palette and scanner.

import { PanelLeft } from 'lucide-preact';
import type { JSX } from 'preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { errorText } from '../data/invoke';
import { LocalSettings } from '../data/settings';
import { DOCUMENT_KINDS, DOCUMENT_SECTIONS } from '../documents/kinds';
import { isInsideHost } from '../data/window';
import { LanguagePicker } from '../i18n/LanguagePicker';
import { useDashboardData } from '../dashboard/useDashboardData';
import { useLanguage } from '../i18n/language';
import { setDepositStatus } from '../payments/model';
import { printDemonstrationReceipt } from '../printing/demoPrint';
import { forgetCloudAccess } from '../sync/cloud';
import { useSyncConflicts } from '../sync/conflicts/useConflicts';
import { announceRenumberings, takeHeldRenumberings } from '../sync/renumbering';
import { SetupScreen } from '../sync/SetupScreen';
import { useSyncScheduler } from '../sync/scheduler';
import { toast } from '../widgets/toast';
import { Toaster } from '../widgets/Toaster';
import { DatabaseGate } from './DatabaseGate';
import { CommandPalette } from './palette/CommandPalette';
import { BARCODE_SCANNED_EVENT, installScannerDetector, type BarcodeScannedDetail } from './scanner';
import type { IntentDelivery, SectionIntent } from './intents';
import { scanTargets } from './scanTargets';
import { hasOwnHeading, SectionOutlet, type SectionInputs } from './SectionOutlet';
import { sectionHeading, type SectionId } from './sections';
import { Sidebar } from './Sidebar';
import { ThemeToggle } from './ThemeToggle';
import { TitleBar } from './TitleBar';
import { loadWorkspaceContext, type WorkspaceContextValue } from './workspaceContext';
import './shell.css';

export function AppShell(props: { settings?: LocalSettings }): JSX.Element {
  const [settings] = useState(() => props.settings ?? new LocalSettings());
  const { lang } = useLanguage();
  const [setupCompleted, setSetupCompleted] = useState(() => settings.setupCompleted);
  // Read once: a workspace switch reloads the page.
  const [workspaceId] = useState(() => settings.activeWorkspaceId);
  const insideHost = useMemo(isInsideHost, []);

  return (
    <div class={`app${insideHost ? ' inside-host' : ''}`}>
      {insideHost && <TitleBar />}
      <DatabaseGate openFirst={setupCompleted}>
        {setupCompleted ? (
          <MainLayout
            settings={settings}
            workspaceId={workspaceId}
            onSignOut={() => {
              settings.signOut();
              forgetCloudAccess().catch((failure: unknown) =>
                console.error('Failed to forget the cloud access:', failure),
              );
              setSetupCompleted(false);
              toast.success(lang === 'fr' ? 'Déconnexion réussie.' : 'Signed out successfully.');
            }}
          />
        ) : (
          <SetupScreen
            settings={settings}
            onComplete={() => {
              // The setup has stored the flag and the workspace; the reload starts every screen afresh on it.
              settings.markSetupCompleted();
              window.location.reload();
            }}
          />
        )}
      </DatabaseGate>
      <Toaster />
    </div>
  );
}

interface MainLayoutProps {
  settings: LocalSettings;
  workspaceId: string;
  onSignOut: () => void;
}

function MainLayout({ settings, workspaceId, onSignOut }: MainLayoutProps): JSX.Element {
  const { lang, t } = useLanguage();
  const langRef = useRef(lang);
  langRef.current = lang;
  // Only past setup: the first-run screen must not touch the database, and it runs its own first sync.
  const sync = useSyncScheduler(workspaceId, (outcome) =>
    announceRenumberings(outcome.renumbered, langRef.current),
  );
  // Read again after every run that counted them, and after each resolution.
  const conflicts = useSyncConflicts(workspaceId, `${sync.lastSyncedAt ?? ''}|${sync.conflicts ?? ''}`);
  // The first-run setup's own run ended just before the reload that brought this layout up.
  useEffect(() => announceRenumberings(takeHeldRenumberings(), langRef.current), []);
  const [section, setSection] = useState<SectionId>('Dashboard');
  // The intent on its way to a section; a newer navigation replaces it.
  const [delivery, setDelivery] = useState<(IntentDelivery & { section: SectionId }) | null>(null);
  const nextIntent = useRef(0);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [sidebarVisible, setSidebarVisible] = useState(true);
  const [context, setContext] = useState<WorkspaceContextValue | null>(null);
  const [contextFailed, setContextFailed] = useState(false);

  const dashboard = useDashboardData(workspaceId, sync.lastSyncedAt);
  const reloadDashboard = dashboard.reload;

  // The dashboard's loads run beside the context's: neither waits for the other.
  const reloadContext = useCallback(() => {
    void reloadDashboard();
    loadWorkspaceContext(workspaceId).then(
      (loaded) => {
        setContext(loaded);
        setContextFailed(false);
      },
      (error: unknown) => {
        console.error('Failed to load local DB stats:', error);
        setContextFailed(true);
        toast.error(`Error: ${errorText(error)}`);
      },
    );
  }, [workspaceId, reloadDashboard]);

  useEffect(reloadContext, [reloadContext, sync.lastSyncedAt]);

  // Ctrl+K / Cmd+K toggles the palette from anywhere.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        setPaletteOpen((open) => !open);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  /** Opens `target`, carrying `intent` to it when given. */
  const open = useCallback((target: SectionId, intent?: SectionIntent) => {
    setSection(target);
    setDelivery(intent === undefined ? null : { section: target, id: ++nextIntent.current, intent });
  }, []);

  // Scans go to the open form that claimed them, else to the product catalogue filtered by the code.
  useEffect(() => {
    const uninstall = installScannerDetector();
    const onScan = (event: CustomEvent<BarcodeScannedDetail>) => {
      const { barcode } = event.detail;
      if (scanTargets.deliver(barcode)) return;
      open('Products', { kind: 'search', text: barcode });
      toast.success(langRef.current === 'fr' ? `SKU scanné: ${barcode}` : `Scanned product SKU: ${barcode}`);
    };
    window.addEventListener(BARCODE_SCANNED_EVENT, onScan);
    return () => {
      window.removeEventListener(BARCODE_SCANNED_EVENT, onScan);
      uninstall();
    };
  }, [open]);

  // The palette names a record by a value: a document list highlights it, the catalogue searches it; the
  // other sections open as they are.
  const navigate = useCallback(
    (target: SectionId, value?: string) => {
      if (value === undefined) open(target);
      else if (DOCUMENT_SECTIONS.includes(target))
        open(target, { kind: 'highlightDocument', documentNumber: value });
      else if (target === 'Products') open(target, { kind: 'search', text: value });
      else open(target);
    },
    [open],
  );

  const inputs: SectionInputs = {
    workspaceId,
    intent: delivery !== null && delivery.section === section ? delivery : null,
    onIntentTaken: (id) => setDelivery((current) => (current?.id === id ? null : current)),
    onViewInvoice: (number) => open('Invoices', { kind: 'highlightDocument', documentNumber: number }),
    onSave: reloadContext,
    dashboard: {
      data: dashboard.data,
      stockAlerts: dashboard.stockAlerts,
      sync,
      conflicts,
      // Taking the service's version changed local rows; a retry or a kept version goes out with a run,
      // started at once rather than on the next tick.
      onConflictResolved: (action) => {
        if (action === 'theirs') reloadContext();
        else void sync.syncNow();
      },
      // Stored, then everything shown is read again; a refusal leaves the calendar as it was.
      onStatusTransition: (paymentId, status) => {
        setDepositStatus(paymentId, status).then(reloadContext, (failure: unknown) =>
          console.error('Failed to update the deposit status:', failure),
        );
      },
    },
  };

  const heading = sectionHeading(section, t);
  return (
    <div class="main-layout">
      <Sidebar
        visible={sidebarVisible}
        active={section}
        context={context}
        contextFailed={contextFailed}
        onNavigate={(target) => navigate(target)}
        onSwitchWorkspace={(id) => {
          settings.activeWorkspaceId = id;
          window.location.reload();
        }}
        onSignOut={onSignOut}
      />
      <div class="main-column">
        <header class="main-header">
          <button
            type="button"
            class="icon-button"
            title="Toggle Sidebar"
            aria-label="Toggle Sidebar"
            aria-expanded={sidebarVisible}
            onClick={() => setSidebarVisible(!sidebarVisible)}
          >
            <PanelLeft size={18} />
          </button>
          <div class="main-header-tools">
            <LanguagePicker />
            <ThemeToggle />
          </div>
        </header>
        <div class="content-frame">
          <main class="content" data-section={section}>
            {!hasOwnHeading(section) && (
              <div class="section-heading">
                <h1 class="section-title">{heading.title}</h1>
                <p class="section-subtitle">{heading.subtitle}</p>
              </div>
            )}
            <SectionOutlet section={section} inputs={inputs} />
          </main>
        </div>
      </div>
      <CommandPalette
        isOpen={paletteOpen}
        onClose={() => setPaletteOpen(false)}
        onNavigate={(target, value) => navigate(target, value)}
        onTriggerSync={() => void sync.syncNow()}
        onTriggerNewDoc={(type) => open(DOCUMENT_KINDS[type].section, { kind: 'createDocument' })}
        onPrintLast={() => void printDemonstrationReceipt(lang)}
        conflicts={conflicts.conflicts}
        onShowConflicts={(conflictId) => open('Dashboard', { kind: 'showConflicts', conflictId })}
      />
    </div>
  );
}
