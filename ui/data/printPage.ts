// Printing the page: the host runs the web view's print operation, which shows the platform's print
// dialog (a printer, or a PDF file). What reaches the paper is up to the page's print style sheet.

import { invoke } from './invoke';

export async function printPage(): Promise<void> {
  await invoke('print_page');
}
