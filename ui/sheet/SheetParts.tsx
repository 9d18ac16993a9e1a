// The parts every printed sheet shares: the issuer's logo, the issuer's block among the parties and the
// footer with its identity, so that a document and a statement carry the company alike.

import type { JSX } from 'preact';

import type { WorkspaceIdentity } from '../company/identity';
import type { Language } from '../data/settings';
import { contactLine, identifiersLine } from './sheetText';

/** The workspace's logo, or a square holding the first letter of its name. */
export function SheetLogo({ identity, companyName }: { identity: WorkspaceIdentity; companyName: string }) {
  const initial = (identity.name.trim()[0] ?? 'Z').toUpperCase();
  return identity.avatar ? (
    <img class="sheet-logo" src={identity.avatar} alt={companyName} />
  ) : (
    <span class="sheet-logo sheet-logo-letter" aria-hidden="true">
      {initial}
    </span>
  );
}

export interface IssuerPartyProps {
  identity: WorkspaceIdentity;
  companyName: string;
  heading: string;
  phoneLabel: string;
}

/** The issuer among the parties: name, address, e-mail, phone and ICE, each only when set. */
export function IssuerParty({ identity, companyName, heading, phoneLabel }: IssuerPartyProps): JSX.Element {
  return (
    <div>
      <h2 class="sheet-heading">{heading}</h2>
      <p class="sheet-party-name">{companyName}</p>
      {identity.address && <p>{identity.address}</p>}
      {identity.email && <p>{identity.email}</p>}
      {identity.phone && <p>{`${phoneLabel}: ${identity.phone}`}</p>}
      {identity.ice && <p>{`ICE: ${identity.ice}`}</p>}
    </div>
  );
}

/** The footer: the company's name, address and city, identifiers and contacts. */
export function SheetFooter({
  identity,
  companyName,
  lang,
}: {
  identity: WorkspaceIdentity;
  companyName: string;
  lang: Language;
}): JSX.Element {
  const identifiers = identifiersLine(identity);
  const contacts = contactLine(identity, lang);
  return (
    <footer class="sheet-footer">
      <p class="sheet-footer-name">{companyName}</p>
      {(identity.address || identity.city) && <p>{`${identity.address} ${identity.city}`.trim()}</p>}
      {identifiers && <p>{identifiers}</p>}
      {contacts && <p>{contacts}</p>}
    </footer>
  );
}
