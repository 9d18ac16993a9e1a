// The demonstration receipt printed from the dashboard and the palette. Receipt printing arrives with
// the printer settings; until then the action says so instead of failing silently.

import type { Lang } from '../i18n/language';

export function printDemonstrationReceipt(lang: Lang): Promise<void> {
  window.alert(
    lang === 'fr'
      ? "L'impression de tickets n'est pas encore disponible dans cette version."
      : 'Receipt printing is not available in this build yet.',
  );
  return Promise.resolve();
}
