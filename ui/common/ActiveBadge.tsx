// The status badge of a master-data row: green when active, grey (or red, where the screen wants the
// inactive state to stand out) otherwise. Each screen words the two states itself.

import type { JSX } from 'preact';

export interface ActiveBadgeProps {
  active: boolean;
  activeLabel: string;
  inactiveLabel: string;
  inactiveTone?: 'grey' | 'red';
}

export function ActiveBadge({
  active,
  activeLabel,
  inactiveLabel,
  inactiveTone = 'grey',
}: ActiveBadgeProps): JSX.Element {
  return (
    <span class={`ui-badge ui-badge-${active ? 'green' : inactiveTone}`}>
      {active ? activeLabel : inactiveLabel}
    </span>
  );
}
