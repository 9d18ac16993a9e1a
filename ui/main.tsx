// Entry point of the page: theme provider, inside it the language provider, inside that the shell.

import '@fontsource/outfit/latin-400.css';
import '@fontsource/outfit/latin-500.css';
import '@fontsource/outfit/latin-600.css';
import '@fontsource/montserrat/latin-600.css';
import '@fontsource/montserrat/latin-700.css';
import '@fontsource/cormorant-garamond/latin-600.css';
import './styles.css';

import { render } from 'preact';

import { LanguageProvider } from './i18n/language';
import { AppShell } from './shell/AppShell';
import { ThemeProvider } from './shell/theme';

const root = document.getElementById('root');
if (root !== null) {
  render(
    <ThemeProvider>
      <LanguageProvider>
        <AppShell />
      </LanguageProvider>
    </ThemeProvider>,
    root,
  );
}
