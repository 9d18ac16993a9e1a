// Language context: the current language code, its setter and the current dictionary. The provider wraps the
// whole interface, just inside the theme provider, so a change re-renders every screen at once.

import { createContext, type ComponentChildren, type JSX } from 'preact';
import { useCallback, useContext, useEffect, useMemo, useState } from 'preact/hooks';

import { LocalSettings, type Language } from '../data/settings';
import { dictionaryFor, type Dictionary } from './dictionary';

export type Lang = Language;
export type { Dictionary, DictionaryKey } from './dictionary';
export { label } from './dictionary';

export interface LanguageContextValue {
  lang: Lang;
  setLang: (lang: Lang) => void;
  t: Dictionary;
}

const LanguageContext = createContext<LanguageContextValue | null>(null);

export function LanguageProvider(props: {
  children: ComponentChildren;
  settings?: LocalSettings;
}): JSX.Element {
  // One LocalSettings for the provider's life; the stored value is read once, on mount.
  const [settings] = useState(() => props.settings ?? new LocalSettings());
  const [lang, setCurrent] = useState<Lang>(() => settings.language);

  useEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);

  const setLang = useCallback(
    (next: Lang) => {
      // Only the two codes are ever applied, whatever an untyped caller passes.
      if (next !== 'fr' && next !== 'en') return;
      setCurrent(next);
      settings.language = next;
    },
    [settings],
  );

  const value = useMemo<LanguageContextValue>(
    () => ({ lang, setLang, t: dictionaryFor(lang) }),
    [lang, setLang],
  );

  return <LanguageContext.Provider value={value}>{props.children}</LanguageContext.Provider>;
}

/** The current language, its setter and the current dictionary. Only inside a `LanguageProvider`. */
export function useLanguage(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (value === null) throw new Error('useLanguage must be used within a LanguageProvider');
  return value;
}
