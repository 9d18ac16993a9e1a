// The colour theme: "dark", "light" or "system", applied as a class on the root element so that the
// stylesheet's custom properties switch in one place.

import { createContext, type ComponentChildren, type JSX } from 'preact';
import { useCallback, useContext, useLayoutEffect, useMemo, useState } from 'preact/hooks';

import { LocalSettings, type Theme } from '../data/settings';

/** How long the switch between themes is animated, in milliseconds. */
export const THEME_TRANSITION_MS = 450;

type AppliedTheme = 'dark' | 'light';

interface ThemeContextValue {
  theme: Theme;
  setTheme: (theme: Theme) => void;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

/** "system" follows the desktop's preference at the moment it is applied, not its later changes. */
export function resolveTheme(theme: Theme, prefersDark: () => boolean = desktopPrefersDark): AppliedTheme {
  if (theme === 'system') return prefersDark() ? 'dark' : 'light';
  return theme;
}

/** The toggle never selects "system": dark goes to light, anything else to dark. */
export function nextTheme(theme: Theme): Theme {
  return theme === 'dark' ? 'light' : 'dark';
}

function desktopPrefersDark(): boolean {
  return window.matchMedia('(prefers-color-scheme: dark)').matches;
}

export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  const applied = resolveTheme(theme);
  root.classList.remove(applied === 'dark' ? 'light' : 'dark');
  root.classList.add(applied);
}

export function ThemeProvider(props: { children: ComponentChildren; settings?: LocalSettings }): JSX.Element {
  const [settings] = useState(() => props.settings ?? new LocalSettings());
  const [theme, setCurrent] = useState<Theme>(() => settings.theme);

  useLayoutEffect(() => applyTheme(theme), [theme]);

  const setTheme = useCallback(
    (next: Theme) => {
      settings.theme = next;
      setCurrent(next);
    },
    [settings],
  );
  const value = useMemo(() => ({ theme, setTheme }), [theme, setTheme]);
  return <ThemeContext.Provider value={value}>{props.children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (value === null) throw new Error('useTheme must be used within a ThemeProvider');
  return value;
}
