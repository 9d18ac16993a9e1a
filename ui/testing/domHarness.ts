// The bridge harness for screens rendered in happy-dom: the harness installs its stand-in bridge as a bare
// `window`, which would take the document and local storage away from the screen, so the bridge is moved
// onto the page's real window instead.

import { startHarness, type Harness, type HarnessOptions } from './harness';

type BridgeWindow = { webkit?: Window['webkit'] };

export async function startDomHarness(options: Omit<HarnessOptions, 'window'> = {}): Promise<Harness> {
  const page = globalThis.window;
  const harness = await startHarness(options);
  const stub = globalThis.window as BridgeWindow;
  globalThis.window = page;
  (page as BridgeWindow).webkit = stub.webkit;
  return {
    ...harness,
    async stop() {
      delete (page as BridgeWindow).webkit;
      await harness.stop();
      globalThis.window = page;
    },
  };
}
