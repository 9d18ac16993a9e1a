// The open synchronisation conflicts, each with the record it concerns, the reason in words and its
// resolutions (one press each). Keyboard: Tab reaches each action; Up and Down move between conflicts;
// after a resolution the focus stays in the list on the conflict that took the settled one's place.

import './conflicts.css';

import { ArrowDownToLine, ArrowUpFromLine, TriangleAlert } from 'lucide-preact';
import type { JSX } from 'preact';
import { useEffect, useId, useRef } from 'preact/hooks';

import { errorText } from '../../data/invoke';
import { useLanguage } from '../../i18n/language';
import { toast } from '../../widgets/toast';
import { actionsFor, type ResolveAction } from './queries';
import { CONFLICT_TEXTS, conflictName, kindText, reasonText } from './texts';
import type { ConflictsState } from './useConflicts';

export interface ConflictListProps {
  state: ConflictsState;
  /** Called after a resolution was stored (a retry or a kept version waits for the next run). */
  onResolved?: (action: ResolveAction) => void;
  /** Bring a conflict into view and focus it (the palette's choice); each new request is served once. */
  focusRequest?: FocusRequest | null;
}

/** `conflictId` null asks for the first conflict; `serial` tells a repeated request from the one served. */
export interface FocusRequest {
  conflictId: number | null;
  serial: number;
}

export function ConflictList({
  state,
  onResolved,
  focusRequest = null,
}: ConflictListProps): JSX.Element | null {
  const { lang } = useLanguage();
  const texts = CONFLICT_TEXTS[lang];
  const titleId = useId();
  const listRef = useRef<HTMLUListElement>(null);
  // The position of the conflict just settled, so the focus can go to the one that replaces it.
  const settledAt = useRef<number | null>(null);
  const { conflicts, resolving, loadError } = state;

  const items = () => [...(listRef.current?.querySelectorAll<HTMLElement>('.sync-conflict') ?? [])];

  // Served once the list holds the conflict (it may still be loading when the request arrives).
  const served = useRef<number | null>(null);
  useEffect(() => {
    if (focusRequest === null || served.current === focusRequest.serial) return;
    const all = items();
    const item =
      focusRequest.conflictId === null
        ? all[0]
        : all.find((candidate) => candidate.dataset.conflictId === String(focusRequest.conflictId));
    if (item === undefined) return;
    served.current = focusRequest.serial;
    item.scrollIntoView({ block: 'nearest' });
    item.focus();
  }, [focusRequest, conflicts]);

  useEffect(() => {
    const position = settledAt.current;
    if (position === null || resolving !== null) return;
    settledAt.current = null;
    const all = items();
    all[Math.min(position, all.length - 1)]?.focus();
  }, [conflicts, resolving]);

  if (conflicts.length === 0) {
    return loadError === null ? null : (
      <p class="sync-conflicts-failure" role="alert">
        {texts.loadFailed}
        {loadError}
      </p>
    );
  }

  const run = (id: number, position: number, action: ResolveAction) => {
    settledAt.current = position;
    state.resolve(id, action).then(
      () => onResolved?.(action),
      (failure: unknown) => toast.error(`Error: ${errorText(failure)}`),
    );
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    const all = items();
    const current = all.findIndex((item) => item.contains(document.activeElement));
    if (current === -1) return;
    event.preventDefault();
    const next = event.key === 'ArrowDown' ? current + 1 : current - 1;
    all[(next + all.length) % all.length]?.focus();
  };

  return (
    <section class="sync-conflicts" aria-labelledby={titleId}>
      <h3 class="sync-conflicts-title" id={titleId}>
        <TriangleAlert size={15} aria-hidden="true" />
        <span class="sync-conflicts-count">{texts.count(conflicts.length)}</span>
      </h3>
      <ul ref={listRef} class="sync-conflicts-list" aria-label={texts.listLabel} onKeyDown={onKeyDown}>
        {conflicts.map((conflict, position) => {
          const busy = resolving === conflict.id;
          const Direction = conflict.direction === 'sent' ? ArrowUpFromLine : ArrowDownToLine;
          const name = conflictName(conflict, lang);
          const reason = reasonText(conflict, lang);
          return (
            <li
              key={conflict.id}
              class="sync-conflict"
              tabIndex={-1}
              data-conflict-id={conflict.id}
              data-reason={conflict.reason}
              aria-busy={busy}
            >
              <div class="sync-conflict-head">
                <span class="sync-conflict-name" title={name}>
                  {name}
                </span>
                <span class="sync-conflict-kind">{kindText(conflict.kind, lang)}</span>
                <span
                  class="sync-conflict-direction"
                  role="img"
                  title={texts.directions[conflict.direction]}
                  aria-label={texts.directions[conflict.direction]}
                >
                  <Direction size={13} aria-hidden="true" />
                </span>
              </div>
              <p class="sync-conflict-reason" title={reason}>
                {reason}
              </p>
              <div class="sync-conflict-actions">
                {actionsFor(conflict).map((action) => (
                  <button
                    key={action}
                    type="button"
                    class={`widget-button sync-conflict-action${action === 'retry' ? '' : ' is-secondary'}`}
                    data-action={action}
                    title={texts.actionHints[action]}
                    aria-label={`${texts.actions[action]} — ${name}`}
                    disabled={resolving !== null}
                    onClick={() => run(conflict.id, position, action)}
                  >
                    {texts.actions[action]}
                  </button>
                ))}
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
