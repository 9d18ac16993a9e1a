import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  MAX_TOASTS,
  TOAST_DURATION,
  type Toast,
  clearToasts,
  currentToasts,
  dismissToast,
  subscribeToasts,
  toast,
} from './toast';

describe('toast store', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    clearToasts();
  });
  afterEach(() => {
    clearToasts();
    vi.useRealTimers();
  });

  it('adds notifications in order and tells subscribers', () => {
    const seen: (readonly Toast[])[] = [];
    const stop = subscribeToasts((items) => seen.push(items));
    toast.success('Saved');
    toast.error('Failed');
    toast.info('Note');
    stop();
    toast.info('unseen');
    expect(seen.map((items) => items.map((item) => `${item.kind}:${item.text}`))).toEqual([
      [],
      ['success:Saved'],
      ['success:Saved', 'error:Failed'],
      ['success:Saved', 'error:Failed', 'info:Note'],
    ]);
  });

  it('dismisses on request and ignores unknown ids', () => {
    const first = toast.info('one');
    toast.info('two');
    dismissToast(first);
    dismissToast(first);
    dismissToast(9999);
    expect(currentToasts().map((item) => item.text)).toEqual(['two']);
  });

  it('dismisses by itself, errors later', () => {
    toast.success('ok');
    toast.error('bad');
    vi.advanceTimersByTime(TOAST_DURATION.success);
    expect(currentToasts().map((item) => item.text)).toEqual(['bad']);
    vi.advanceTimersByTime(TOAST_DURATION.error - TOAST_DURATION.success);
    expect(currentToasts()).toEqual([]);
  });

  it(`keeps at most ${MAX_TOASTS}, dropping the oldest`, () => {
    for (let i = 1; i <= MAX_TOASTS + 2; i += 1) toast.info(`n${i}`);
    expect(currentToasts().map((item) => item.text)).toEqual(['n3', 'n4', 'n5', 'n6', 'n7']);
  });
});
