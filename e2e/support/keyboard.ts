// Keys through the X server at a person's pace (8 ms apart), into one app's window even when several
// apps share the display: each app's window is told apart by the profile its process runs on.

import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

import type { App } from './app';

function xdotool(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

/** The environment of the process that owns `window`, or '' when it cannot be read (gone, no pid). */
function processEnvironment(window: string): string {
  try {
    return readFileSync(`/proc/${xdotool('getwindowpid', window)}/environ`, 'utf8');
  } catch {
    return '';
  }
}

/** The X window of `app`: the one whose process runs with the app's own configuration directory. */
function appWindow(app: App): string {
  const marker = `XDG_CONFIG_HOME=${app.profile.configHome}\0`;
  const windows = xdotool('search', '--sync', '--onlyvisible', '--classname', 'zellivant').split('\n');
  for (const window of windows) {
    if (processEnvironment(window).includes(marker)) return window;
  }
  throw new Error(`no window of the app on ${app.profile.configHome} among ${windows.join(', ')}`);
}

/** Types `text` into the element focused in `app`'s page. */
export function typeAtDevicePace(app: App, text: string): void {
  xdotool('windowfocus', '--sync', appWindow(app));
  xdotool('type', '--delay', '8', '--', text);
}

/** Presses one key or chord (xdotool's names: `ctrl+a`, `Return`) in `app`'s window. */
export function pressKeys(app: App, keys: string): void {
  xdotool('windowfocus', '--sync', appWindow(app));
  xdotool('key', '--delay', '8', keys);
}
