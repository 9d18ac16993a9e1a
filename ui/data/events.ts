// Host events on the page side. A listener is registered twice: its function stays here under a numeric
// id, and the host only learns the event name and that id. When the event fires the host calls
// `window.__zellivantEvents.deliver(id, {event, payload})`, so no function ever crosses the bridge.

import { invoke } from './invoke';

export interface HostEvent<T> {
  event: string;
  payload: T;
}

export type EventHandler<T> = (event: HostEvent<T>) => void;

/** Stops a listener: it is dropped from the page at once, then the host is told to forget it. */
export type UnlistenFn = () => Promise<void>;

export interface EventDelivery {
  deliver(handlerId: number, event: HostEvent<unknown>): void;
}

declare global {
  interface Window {
    __zellivantEvents?: EventDelivery;
  }
}

const handlers = new Map<number, EventHandler<unknown>>();
let nextHandlerId = 1;

const delivery: EventDelivery = {
  deliver(handlerId, event) {
    const handler = handlers.get(handlerId);
    // A delivery may race an unlisten that the host has not processed yet; it is simply dropped.
    if (handler === undefined) return;
    try {
      handler(event);
    } catch (error) {
      // The host calls in from a script evaluation; an exception there would only reach its log.
      console.error(`Event handler for "${event.event}" failed:`, error);
    }
  },
};

/** Makes `deliver` reachable for the host; done on import, repeated harmlessly. */
export function installEventDelivery(target: Window = window): void {
  target.__zellivantEvents = delivery;
}

if (typeof window !== 'undefined') installEventDelivery();

export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const handlerId = nextHandlerId++;
  handlers.set(handlerId, handler as EventHandler<unknown>);
  let eventId: number;
  try {
    const reply = await invoke<unknown>('plugin:event|listen', { event, handler: handlerId });
    eventId = typeof reply === 'number' ? reply : handlerId;
  } catch (failure) {
    handlers.delete(handlerId);
    throw failure;
  }
  return async () => {
    handlers.delete(handlerId);
    await invoke('plugin:event|unlisten', { event, eventId });
  };
}

/** Raises `event` for every listener of every window. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit', { event, payload });
}

/** Raises `event` for the listeners of the window labelled `target` ("main"). */
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit_to', { target, event, payload });
}
