// The window's own title bar (the window has no system decorations): drag to move, double-click to
// maximize, and the three window buttons. Only drawn inside the host.

import { Copy, Minus, Square, X } from 'lucide-preact';
import type { JSX } from 'preact';
import { useCallback, useEffect, useState } from 'preact/hooks';

import {
  closeWindow,
  isWindowMaximized,
  minimizeWindow,
  onWindowResized,
  startDraggingWindow,
  toggleMaximizeWindow,
} from '../data/window';

export const TITLE_BAR_HEIGHT = 32;

function onButton(event: MouseEvent): boolean {
  return event.target instanceof Element && event.target.closest('button') !== null;
}

export function TitleBar(): JSX.Element {
  const [maximized, setMaximized] = useState(false);

  const refresh = useCallback(() => {
    isWindowMaximized().then(setMaximized, (error: unknown) =>
      console.error('Failed to read window state:', error),
    );
  }, []);

  useEffect(() => {
    refresh();
    let stop: (() => unknown) | undefined;
    let unmounted = false;
    onWindowResized(refresh).then(
      (unlisten) => {
        if (unmounted) void unlisten();
        else stop = unlisten;
      },
      (error: unknown) => console.error('Failed to follow window resizes:', error),
    );
    return () => {
      unmounted = true;
      void stop?.();
    };
  }, [refresh]);

  const toggleMaximize = () => {
    toggleMaximizeWindow().then(refresh, (error: unknown) =>
      console.error('Failed to toggle maximize:', error),
    );
  };

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail > 1 || onButton(event)) return;
    startDraggingWindow().catch((error: unknown) => console.error('Failed to start dragging:', error));
  };

  const onDoubleClick = (event: MouseEvent) => {
    if (!onButton(event)) toggleMaximize();
  };

  const maximizeLabel = maximized ? 'Restaurer / Restore' : 'Agrandir / Maximize';
  return (
    <header class="title-bar" onMouseDown={onMouseDown} onDblClick={onDoubleClick}>
      <div class="title-bar-brand">
        <img src="/zellivant.svg" alt="" width={16} height={16} />
        <span>Zellivant Client</span>
      </div>
      <div class="title-bar-buttons">
        <button
          type="button"
          title="Réduire / Minimize"
          aria-label="Réduire / Minimize"
          onClick={() =>
            void minimizeWindow().catch((error: unknown) => console.error('Failed to minimize:', error))
          }
        >
          <Minus size={14} />
        </button>
        <button type="button" title={maximizeLabel} aria-label={maximizeLabel} onClick={toggleMaximize}>
          {maximized ? <Copy size={12} /> : <Square size={12} />}
        </button>
        <button
          type="button"
          class="title-bar-close"
          title="Fermer / Close"
          aria-label="Fermer / Close"
          onClick={() =>
            void closeWindow().catch((error: unknown) => console.error('Failed to close:', error))
          }
        >
          <X size={14} />
        </button>
      </div>
    </header>
  );
}
