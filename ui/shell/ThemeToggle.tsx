// The header's theme switch, animated as a circle growing from the pointer where the web view supports
// view transitions, else as a short cross-fade.

import { Moon, Sun } from 'lucide-preact';
import type { JSX } from 'preact';

import { applyTheme, nextTheme, THEME_TRANSITION_MS, useTheme } from './theme';

interface ViewTransitionDocument {
  startViewTransition?: (update: () => void) => { ready: Promise<void> };
}

function farthestCornerDistance(x: number, y: number): number {
  return Math.hypot(Math.max(x, window.innerWidth - x), Math.max(y, window.innerHeight - y));
}

export function ThemeToggle(): JSX.Element {
  const { theme, setTheme } = useTheme();
  // The tooltip is French in both languages.
  const tooltip = theme === 'light' ? 'Passer au mode sombre' : 'Passer au mode clair';

  const toggle = (event: MouseEvent) => {
    const next = nextTheme(theme);
    const root = document.documentElement;
    const transitions = document as unknown as ViewTransitionDocument;
    if (typeof transitions.startViewTransition === 'function') {
      const x = event.clientX || window.innerWidth / 2;
      const y = event.clientY || window.innerHeight / 2;
      const radius = farthestCornerDistance(x, y);
      // The class must change inside the callback so the transition captures the new look.
      const transition = transitions.startViewTransition(() => applyTheme(next));
      transition.ready
        .then(() => {
          root.animate(
            { clipPath: [`circle(0px at ${x}px ${y}px)`, `circle(${radius}px at ${x}px ${y}px)`] },
            {
              duration: THEME_TRANSITION_MS,
              easing: 'ease-in-out',
              pseudoElement: '::view-transition-new(root)',
            },
          );
        })
        .catch(() => undefined);
    } else {
      root.classList.add('theme-transitioning');
      window.setTimeout(() => root.classList.remove('theme-transitioning'), THEME_TRANSITION_MS);
    }
    setTheme(next);
  };

  return (
    <button type="button" class="icon-button" title={tooltip} aria-label={tooltip} onClick={toggle}>
      {theme === 'light' ? <Moon size={18} /> : <Sun size={18} />}
    </button>
  );
}
