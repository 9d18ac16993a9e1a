// The addresses an invoice's menu hands to the desktop: its page and its PDF on the company's cloud
// service, and a mail draft to the client. Pure functions of their parts; values are URL-encoded.

export function invoiceOnlineUrl(base: string, invoiceId: string, workspaceId: string): string {
  return `${base}/invoices/${encodeURIComponent(invoiceId)}?workspaceId=${encodeURIComponent(workspaceId)}`;
}

export function invoicePdfUrl(base: string, invoiceId: string, workspaceId: string): string {
  return `${base}/api/invoices/${encodeURIComponent(invoiceId)}/pdf?workspaceId=${encodeURIComponent(workspaceId)}`;
}

/**
 * A draft of the mail that sends an invoice: to the client, naming the number, with the online link when
 * there is one. Nothing leaves until the user sends it from the mail program.
 */
export function invoiceMailDraft(
  email: string,
  number: string,
  onlineUrl: string | null,
  lang: 'fr' | 'en',
): string {
  const subject = lang === 'fr' ? `Facture ${number}` : `Invoice ${number}`;
  const lines =
    lang === 'fr'
      ? ['Bonjour,', '', `Veuillez trouver ci-joint notre facture ${number}.`]
      : ['Hello,', '', `Please find our invoice ${number}.`];
  if (onlineUrl !== null)
    lines.push(lang === 'fr' ? `Consultez-la en ligne : ${onlineUrl}` : `View it online: ${onlineUrl}`);
  lines.push('', lang === 'fr' ? 'Cordialement.' : 'Best regards.');
  const query = `subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(lines.join('\r\n'))}`;
  return `mailto:${encodeURIComponent(email.trim()).replace(/%40/g, '@')}?${query}`;
}
