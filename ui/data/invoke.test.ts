// The page side of the bridge, with a scripted stand-in for WebKit's message handler.

import { afterEach, describe, expect, it, vi } from 'vitest';

import { emit, emitTo, listen } from './events';
import { invoke, NO_HOST_TEXT } from './invoke';
import {
  closeWindow,
  isInsideHost,
  isWindowMaximized,
  minimizeWindow,
  onWindowResized,
  startDraggingWindow,
  toggleMaximizeWindow,
} from './window';
import { installEventDelivery } from './events';

type PostMessage = (message: { cmd: string; args: Record<string, unknown> }) => Promise<unknown>;

/** Stands in for WebKit's handler; like the host, it answers with the result's JSON text. */
function installBridge(postMessage: PostMessage) {
  const spy = vi.fn((message: Parameters<PostMessage>[0]) =>
    postMessage(message).then((value) => JSON.stringify(value)),
  );
  const fakeWindow = { webkit: { messageHandlers: { bridge: { postMessage: spy } } } } as unknown as Window;
  (globalThis as { window?: unknown }).window = fakeWindow;
  installEventDelivery(fakeWindow);
  return spy;
}

/** The host's half of event delivery, as the host calls it. */
function deliver(handlerId: number, event: string, payload: unknown) {
  window.__zellivantEvents?.deliver(handlerId, { event, payload });
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe('invoke', () => {
  it.each([
    { name: 'an Error (as WebKit rejects)', rejection: new Error('database sqlite:x.db not loaded') },
    { name: 'a bare text', rejection: 'database sqlite:x.db not loaded' },
    { name: 'an object with a message', rejection: { message: 'database sqlite:x.db not loaded' } },
  ])('rejects with the plain error text given $name', async ({ rejection }) => {
    // WebKit itself always rejects with an Error; the other shapes come from our own code paths.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    installBridge(() => Promise.reject(rejection));
    await expect(invoke('plugin:sql|select')).rejects.toBe('database sqlite:x.db not loaded');
  });

  it.each([
    { rejection: 42, text: '42' },
    { rejection: null, text: 'null' },
    { rejection: { code: 7 }, text: '[object Object]' },
  ])('turns an unknown rejection $rejection into String(x)', async ({ rejection, text }) => {
    installBridge(() => Promise.reject(rejection as unknown as Error));
    await expect(invoke('x')).rejects.toBe(text);
  });

  it('rejects with the text when postMessage throws at once', async () => {
    installBridge(() => {
      throw new Error('DataCloneError: the object cannot be cloned');
    });
    await expect(invoke('x', { f: () => 1 })).rejects.toBe('DataCloneError: the object cannot be cloned');
  });

  it('parses the JSON text of the reply and refuses anything else', async () => {
    const post = vi.fn(() => Promise.resolve('[{"n":1.5}]'));
    (globalThis as { window?: unknown }).window = {
      webkit: { messageHandlers: { bridge: { postMessage: post } } },
    };
    await expect(invoke('plugin:sql|select')).resolves.toEqual([{ n: 1.5 }]);
    post.mockResolvedValueOnce('[{"n":');
    await expect(invoke('plugin:sql|select')).rejects.toBe('the host sent a reply that is not valid JSON');
    post.mockResolvedValueOnce({ n: 1 } as unknown as string);
    await expect(invoke('plugin:sql|select')).rejects.toBe('the host sent a reply that is not JSON text');
  });

  it('rejects with a clear text in a plain browser and says it is not inside the host', async () => {
    expect(isInsideHost()).toBe(false);
    await expect(invoke('plugin:sql|load', { db: 'sqlite:local_erp.db' })).rejects.toBe(NO_HOST_TEXT);
    (globalThis as { window?: unknown }).window = { webkit: {} };
    expect(isInsideHost()).toBe(false);
    await expect(invoke('x')).rejects.toBe(NO_HOST_TEXT);
  });
});

describe('window controls and events: messages the host receives', () => {
  it.each([
    { call: minimizeWindow, cmd: 'plugin:window|minimize', args: {} },
    { call: toggleMaximizeWindow, cmd: 'plugin:window|toggle_maximize', args: {} },
    { call: closeWindow, cmd: 'plugin:window|close', args: {} },
    { call: startDraggingWindow, cmd: 'plugin:window|start_dragging', args: {} },
    {
      call: () => emit('barcode-scanned', { barcode: '611' }),
      cmd: 'plugin:event|emit',
      args: { event: 'barcode-scanned', payload: { barcode: '611' } },
    },
    {
      call: () => emitTo('main', 'barcode-scanned', { barcode: '611' }),
      cmd: 'plugin:event|emit_to',
      args: { target: 'main', event: 'barcode-scanned', payload: { barcode: '611' } },
    },
  ])('$cmd', async ({ call, cmd, args }) => {
    const post = installBridge(() => Promise.resolve(null));
    await call();
    expect(post).toHaveBeenCalledExactlyOnceWith({ cmd, args });
  });

  it('isWindowMaximized answers the host reply as a boolean', async () => {
    installBridge(() => Promise.resolve(true));
    expect(await isWindowMaximized()).toBe(true);
    expect(isInsideHost()).toBe(true);
  });
});

describe('event listeners', () => {
  it('routes each delivery to its own handler until it is unlistened', async () => {
    const post = installBridge(({ args }) => Promise.resolve(args.handler ?? null));
    const sizes: unknown[] = [];
    const scans: unknown[] = [];
    const stopResize = await onWindowResized((size) => sizes.push(size));
    const stopScan = await listen<{ barcode: string }>('barcode-scanned', ({ payload }) =>
      scans.push(payload),
    );

    const [resizeCall, scanCall] = post.mock.calls.map(([message]) => message);
    expect(resizeCall).toEqual({
      cmd: 'plugin:event|listen',
      args: { event: 'zellivant://resize', handler: expect.any(Number) as unknown },
    });
    const resizeId = resizeCall?.args.handler as number;
    const scanId = scanCall?.args.handler as number;
    expect(scanId).not.toBe(resizeId);

    deliver(resizeId, 'zellivant://resize', { width: 1280, height: 800 });
    deliver(scanId, 'barcode-scanned', { barcode: '6111234567890' });
    expect(sizes).toEqual([{ width: 1280, height: 800 }]);
    expect(scans).toEqual([{ barcode: '6111234567890' }]);

    await stopResize();
    expect(post).toHaveBeenLastCalledWith({
      cmd: 'plugin:event|unlisten',
      args: { event: 'zellivant://resize', eventId: resizeId },
    });
    // A delivery already on its way when the listener stopped is dropped.
    deliver(resizeId, 'zellivant://resize', { width: 800, height: 600 });
    deliver(scanId, 'barcode-scanned', { barcode: '2' });
    expect(sizes).toHaveLength(1);
    expect(scans).toHaveLength(2);
    await stopScan();
  });

  it('a handler that throws is logged and does not reach the host', async () => {
    const post = installBridge(({ args }) => Promise.resolve(args.handler ?? null));
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await listen('boom', () => {
      throw new Error('handler bug');
    });
    const id = post.mock.calls[0]?.[0].args.handler as number;
    expect(() => deliver(id, 'boom', null)).not.toThrow();
    expect(errors).toHaveBeenCalledOnce();
    errors.mockRestore();
  });

  it('a refused listen rejects with the text and leaves no handler behind', async () => {
    const post = installBridge(({ cmd }) =>
      cmd === 'plugin:event|listen'
        ? Promise.reject(new Error('invalid arguments for plugin:event|listen: bad event name'))
        : Promise.resolve(null),
    );
    const seen: unknown[] = [];
    await expect(listen('bad name!', (event) => seen.push(event))).rejects.toBe(
      'invalid arguments for plugin:event|listen: bad event name',
    );
    deliver(post.mock.calls[0]?.[0].args.handler as number, 'bad name!', 1);
    expect(seen).toEqual([]);
  });
});
