// The top of the interface: the setup gate, the workspace context, the layout (title bar, sidebar,
// header, content) and the wiring between sections, palette and scanner.

import { PanelLeft } from 'lucide-preact';
import type { JSX } from 'preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';

import { LocalSettings } from '../data/settings';
import { DOCUMENT_SECTIONS, DOCUMENT_TYPES } from '../documents/types';
import { isInsideHost } from '../data/window';
import { LanguagePicker } from '../i18n/LanguagePicker';
import { useLanguage } from '../i18n/language';
import { printDemonstrationReceipt } from '../printing/demoPrint';
import { SetupScreen } from '../sync/SetupScreen';
import { useSyncScheduler } from '../sync/scheduler';
import { toast } from '../widgets/toast';
import { Toaster } from '../widgets/Toaster';
import { CommandPalette } from './palette/CommandPalette';
import { BARCODE_SCANNED_EVENT, installScannerDetector, type BarcodeScannedDetail } from './scanner';
import { SectionOutlet, type SectionInputs } from './SectionOutlet';
import { sectionHeading, type SectionId } from './sections';
import { Sidebar } from './Sidebar';
import { ThemeToggle } from './ThemeToggle';
import { TitleBar } from './TitleBar';
import { loadWorkspaceContext, type WorkspaceContextValue } from './workspaceContext';
import './shell.css';

/** A document form open for scanning marks itself with one of these; the shell then leaves scans to it. */
const FORM_OPEN_SELECTOR = '.modal-form-open, [data-form-open]';

export function AppShell(props: { settings?: LocalSettings }): JSX.Element {
  const [settings] = useState(() => props.settings ?? new LocalSettings());
  const { lang } = useLanguage();
  const [setupCompleted, setSetupCompleted] = useState(() => settings.setupCompleted);
  // Read once: a workspace switch reloads the page.
  const [workspaceId] = useState(() => settings.activeWorkspaceId);
  const sync = useSyncScheduler(workspaceId);
  const insideHost = useMemo(isInsideHost, []);

  return (
    <div class={`app${insideHost ? ' inside-host' : ''}`}>
      {insideHost && <TitleBar />}
      {setupCompleted ? (
        <MainLayout
          settings={settings}
          workspaceId={workspaceId}
          sync={sync}
          onSignOut={() => {
            settings.signOut();
            setSetupCompleted(false);
            toast.success(lang === 'fr' ? 'Déconnexion réussie.' : 'Signed out successfully.');
          }}
        />
      ) : (
        <SetupScreen />
      )}
      <Toaster />
    </div>
  );
}

interface MainLayoutProps {
  settings: LocalSettings;
  workspaceId: string;
  sync: ReturnType<typeof useSyncScheduler>;
  onSignOut: () => void;
}

function MainLayout({ settings, workspaceId, sync, onSignOut }: MainLayoutProps): JSX.Element {
  const { lang, t } = useLanguage();
  const [section, setSection] = useState<SectionId>('Dashboard');
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const [productSearch, setProductSearch] = useState('');
  const [openCreationForm, setOpenCreationForm] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [sidebarVisible, setSidebarVisible] = useState(true);
  const [context, setContext] = useState<WorkspaceContextValue | null>(null);

  const reloadContext = useCallback(() => {
    loadWorkspaceContext(workspaceId).then(setContext, (error: unknown) =>
      console.error('Failed to load local DB stats:', error),
    );
  }, [workspaceId]);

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

  // Scans go to the product catalogue unless a document form is open to take them.
  const langRef = useRef(lang);
  langRef.current = lang;
  useEffect(() => {
    const uninstall = installScannerDetector();
    const onScan = (event: Event) => {
      if (document.querySelector(FORM_OPEN_SELECTOR) !== null) return;
      const { barcode } = (event as CustomEvent<BarcodeScannedDetail>).detail;
      setProductSearch(barcode);
      setSection('Products');
      toast.success(langRef.current === 'fr' ? `SKU scanné: ${barcode}` : `Scanned product SKU: ${barcode}`);
    };
    window.addEventListener(BARCODE_SCANNED_EVENT, onScan);
    return () => {
      window.removeEventListener(BARCODE_SCANNED_EVENT, onScan);
      uninstall();
    };
  }, []);

  const navigate = useCallback((target: SectionId, value?: string) => {
    setSection(target);
    if (value === undefined) return;
    if (DOCUMENT_SECTIONS.includes(target)) setHighlighted(value);
    if (target === 'Products') setProductSearch(value);
  }, []);

  const inputs: SectionInputs = {
    workspaceId,
    highlightedInvoiceNumber: highlighted,
    onClearHighlight: () => setHighlighted(null),
    initialSearch: productSearch,
    onClearSearch: () => setProductSearch(''),
    initialShowForm: openCreationForm,
    onCloseForm: () => setOpenCreationForm(false),
    onViewInvoice: (number) => {
      setHighlighted(number);
      setSection('Invoices');
    },
    onSave: reloadContext,
  };

  const heading = sectionHeading(section, t);
  return (
    <div class="main-layout">
      <Sidebar
        visible={sidebarVisible}
        active={section}
        context={context}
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
        <main class="content" data-section={section}>
          <div class="section-heading">
            <h1 class="section-title">{heading.title}</h1>
            <p class="section-subtitle">{heading.subtitle}</p>
          </div>
          <SectionOutlet section={section} inputs={inputs} />
        </main>
      </div>
      <CommandPalette
        isOpen={paletteOpen}
        onClose={() => setPaletteOpen(false)}
        onNavigate={(target, value) => navigate(target, value)}
        onTriggerSync={() => void sync.syncNow()}
        onTriggerNewDoc={(type) => {
          setSection(DOCUMENT_TYPES[type].section);
          setOpenCreationForm(true);
        }}
        onPrintLast={() => void printDemonstrationReceipt(lang)}
      />
    </div>
  );
}
