// The sidebar: brand, workspace switcher, new-invoice button, navigation and the user card.

import { Check, ChevronsUpDown, LogOut, Plus, RefreshCw } from 'lucide-preact';
import type { JSX } from 'preact';
import { useRef, useState } from 'preact/hooks';

import { useLanguage } from '../i18n/language';
import { initialOf } from '../widgets/initial';
import { useDismiss } from '../widgets/useDismiss';
import { SECTIONS, type SectionId } from './sections';
import type { Role, WorkspaceContextValue, WorkspaceRow } from './workspaceContext';

function WorkspaceBadge(props: { workspace: WorkspaceRow | undefined }): JSX.Element {
  const picture = props.workspace?.avatar ?? props.workspace?.image ?? null;
  if (picture) return <img class="workspace-badge" src={picture} alt="" />;
  return <span class="workspace-badge">{initialOf(props.workspace?.name, 'W')}</span>;
}

function WorkspaceSwitcher(props: {
  context: WorkspaceContextValue | null;
  /** The context could not be loaded: say so instead of waiting for it forever. */
  failed: boolean;
  onSwitch: (workspaceId: string) => void;
}): JSX.Element {
  const { lang, t } = useLanguage();
  const [open, setOpen] = useState(false);
  const container = useRef<HTMLDivElement>(null);
  useDismiss(open, [container], () => setOpen(false));
  const current = props.context?.current;
  const workspaces = props.context?.workspaces ?? [];

  return (
    <div class="workspace-switcher" ref={container}>
      <button
        type="button"
        class="workspace-button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <WorkspaceBadge workspace={current} />
        <span class="workspace-name">
          {current?.name ?? (props.failed ? (lang === 'fr' ? 'Indisponible' : 'Unavailable') : 'Loading...')}
        </span>
        <ChevronsUpDown size={14} />
      </button>
      {open && (
        <div class="workspace-menu" role="menu">
          <div class="workspace-menu-head">
            <span>{t.workspace}</span>
            <span class="workspace-menu-count">{workspaces.length} ACTIVE</span>
          </div>
          {workspaces.map((workspace) => (
            <button
              key={workspace.id}
              type="button"
              role="menuitemradio"
              aria-checked={workspace.id === current?.id}
              class="workspace-menu-item"
              onClick={() => props.onSwitch(workspace.id)}
            >
              <WorkspaceBadge workspace={workspace} />
              <span class="workspace-name">{workspace.name}</span>
              {workspace.id === current?.id ? <Check size={14} /> : <RefreshCw size={12} class="dim" />}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function roleBadge(role: Role, t: ReturnType<typeof useLanguage>['t']): string {
  if (role === 'OWNER') return t.roleOwner;
  if (role === 'ADMIN') return t.roleAdmin;
  return t.roleMember;
}

function UserCard(props: { context: WorkspaceContextValue | null; onSignOut: () => void }): JSX.Element {
  const { t } = useLanguage();
  const profile = props.context?.profile;
  const role = props.context?.role;
  return (
    <div class="user-card">
      {profile?.image ? (
        <img class="user-avatar" src={profile.image} alt="" />
      ) : (
        <span class="user-avatar">{initialOf(profile?.name, 'U')}</span>
      )}
      <div class="user-details">
        <span class="user-name">{profile?.name ?? ''}</span>
        {role && <span class={`role-badge role-${role.toLowerCase()}`}>{roleBadge(role, t)}</span>}
        <span class="user-email">{profile?.email ?? ''}</span>
      </div>
      <button
        type="button"
        class="icon-button"
        title={t.signOut}
        aria-label={t.signOut}
        onClick={props.onSignOut}
      >
        <LogOut size={16} />
      </button>
    </div>
  );
}

export interface SidebarProps {
  visible: boolean;
  active: SectionId;
  context: WorkspaceContextValue | null;
  /** The last load of the context failed (its error has been shown). */
  contextFailed?: boolean;
  onNavigate: (section: SectionId) => void;
  onSwitchWorkspace: (workspaceId: string) => void;
  onSignOut: () => void;
}

export function Sidebar(props: SidebarProps): JSX.Element {
  const { t } = useLanguage();
  return (
    <aside class={`sidebar${props.visible ? '' : ' sidebar-hidden'}`} aria-hidden={!props.visible}>
      <div class="sidebar-inner">
        <div class="brand">
          <img src="/zellivant.svg" alt="" width={28} height={28} />
          <span>Zellivant</span>
        </div>
        <WorkspaceSwitcher
          context={props.context}
          failed={props.contextFailed === true}
          onSwitch={props.onSwitchWorkspace}
        />
        {props.context?.role !== 'VIEWER' && (
          <button type="button" class="new-invoice-button" onClick={() => props.onNavigate('Invoices')}>
            <Plus size={16} />
            <span>{t.newInvoice}</span>
          </button>
        )}
        <nav class="sidebar-nav">
          {SECTIONS.map(({ id, labelKey, icon: Icon }) => (
            <button
              key={id}
              type="button"
              class={`nav-entry${id === props.active ? ' active' : ''}`}
              aria-current={id === props.active ? 'page' : undefined}
              data-section={id}
              onClick={() => props.onNavigate(id)}
            >
              <Icon size={17} />
              <span>{t[labelKey]}</span>
            </button>
          ))}
        </nav>
        <UserCard context={props.context} onSignOut={props.onSignOut} />
      </div>
    </aside>
  );
}
