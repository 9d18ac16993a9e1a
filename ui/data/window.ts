// Controls of the one undecorated window, used by the title bar the interface draws itself.

import { listen, type UnlistenFn } from './events';
import { invoke } from './invoke';

export { isInsideHost } from './invoke';

/** The host raises this event with the new inner size each time the window is resized. */
export const RESIZE_EVENT = 'zellivant://resize';

export interface WindowSize {
  width: number;
  height: number;
}

export async function minimizeWindow(): Promise<void> {
  await invoke('plugin:window|minimize');
}

export async function toggleMaximizeWindow(): Promise<void> {
  await invoke('plugin:window|toggle_maximize');
}

export async function isWindowMaximized(): Promise<boolean> {
  return (await invoke<boolean>('plugin:window|is_maximized')) === true;
}

export async function closeWindow(): Promise<void> {
  await invoke('plugin:window|close');
}

/** Starts a move of the window from the pointer press in progress (a press on the title bar). */
export async function startDraggingWindow(): Promise<void> {
  await invoke('plugin:window|start_dragging');
}

export function onWindowResized(callback: (size: WindowSize) => void): Promise<UnlistenFn> {
  return listen<WindowSize>(RESIZE_EVENT, ({ payload }) => callback(payload));
}
