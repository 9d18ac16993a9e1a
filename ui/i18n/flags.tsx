// The two flags of the language menu, drawn here rather than taken from an emoji font, which many desktops
// lack (they would show boxed letters).

import type { JSX } from 'preact';

export function FrenchFlag(): JSX.Element {
  return (
    <svg viewBox="0 0 3 2" width="20" height="14" aria-hidden="true">
      <rect width="1" height="2" x="0" fill="#002654" />
      <rect width="1" height="2" x="1" fill="#ffffff" />
      <rect width="1" height="2" x="2" fill="#ce1126" />
    </svg>
  );
}

export function BritishFlag(): JSX.Element {
  return (
    <svg viewBox="0 0 60 30" width="20" height="14" aria-hidden="true">
      <clipPath id="british-flag-clip">
        <path d="M30,15 h30 v15 z v15 h-30 z h-30 v-15 z v-15 h30 z" />
      </clipPath>
      <path d="M0,0 v30 h60 v-30 z" fill="#012169" />
      <path d="M0,0 L60,30 M60,0 L0,30" stroke="#ffffff" stroke-width="6" />
      <path
        d="M0,0 L60,30 M60,0 L0,30"
        clip-path="url(#british-flag-clip)"
        stroke="#c8102e"
        stroke-width="4"
      />
      <path d="M30,0 v30 M0,15 h60" stroke="#ffffff" stroke-width="10" />
      <path d="M30,0 v30 M0,15 h60" stroke="#c8102e" stroke-width="6" />
    </svg>
  );
}
