// The addresses an invoice's menu hands to the desktop: its page and its PDF on the company's cloud
// service, and a mail draft to the client. Pure functions of their parts; values are URL-encoded.

import type { DocumentsTexts } from './texts';

export function invoiceOnlineUrl(base: string, invoiceId: string, workspaceId: string): string {
  return `${base}/invoices/${encodeURIComponent(invoiceId)}?workspaceId=${encodeURIComponent(workspaceId)}`;
}

export function invoicePdfUrl(base: string, invoiceId: string, workspaceId: string): string {
  return `${base}/api/invoices/${encodeURIComponent(invoiceId)}/pdf?workspaceId=${encodeURIComponent(workspaceId)}`;
}

/**
 * A draft of the mail that sends an invoice: to the client, naming the number, with the online link when
 * there is one, in `words`' language. Nothing leaves until the user sends it from the mail program.
 */
export function invoiceMailDraft(
  email: string,
  number: string,
  onlineUrl: string | null,
  words: DocumentsTexts['mail'],
): string {
  const lines = words.body(number);
  if (onlineUrl !== null) lines.push(words.online(onlineUrl));
  lines.push('', words.closing);
  const query = `subject=${encodeURIComponent(words.subject(number))}&body=${encodeURIComponent(lines.join('\r\n'))}`;
  return `mailto:${encodeURIComponent(email.trim()).replace(/%40/g, '@')}?${query}`;
}
