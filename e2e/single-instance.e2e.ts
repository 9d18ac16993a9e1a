// One window per profile: a second start on the same XDG folders hands over to the running window and
// ends, while another profile's app runs beside it.

import { spawnSync } from 'node:child_process';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App, appBinary } from './support/app';

describe('a second start', () => {
  let first: App;

  beforeAll(async () => {
    first = await App.start();
  });
  afterAll(async () => {
    await first?.close();
  });

  it('on the same profile asks the running window to come forward and ends with status 0', async () => {
    // As a launcher starts it: no automation, the profile's environment.
    const second = spawnSync(appBinary(), [], {
      env: { ...first.profile.env(), DESKTOP_STARTUP_ID: 'journey-launch_TIME0' },
      encoding: 'utf8',
      timeout: 20_000,
    });
    expect(second.error).toBeUndefined();
    expect({ status: second.status, stderr: second.stderr }).toEqual({ status: 0, stderr: '' });

    // The first window still answers, its page unchanged.
    expect(await first.invoke('plugin:app|name')).toEqual({ ok: true, value: 'zellivant' });
    expect(await first.waitForPage()).toBe('setup');
  });

  it('on another profile opens its own window beside the running one', async () => {
    const other = await App.start();
    try {
      expect(await other.invoke('plugin:app|name')).toEqual({ ok: true, value: 'zellivant' });
      expect(await first.invoke('plugin:app|name')).toEqual({ ok: true, value: 'zellivant' });
    } finally {
      await other.close();
    }
  });
});
