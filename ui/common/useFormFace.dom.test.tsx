// @vitest-environment happy-dom
// The shared form state and its frame, through what the screens rely on: a submit while a save runs is
// ignored, a refused save keeps the form with everything typed and the refusal in the banner, and only a
// successful save closes and empties it before the list reloads. Closing alone keeps everything.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { LocalSettings, SETTING_KEYS } from '../data/settings';
import { LanguageProvider } from '../i18n/language';
import { MemoryStorage } from '../testing/memoryStorage';
import { FormFrame } from './FormFrame';
import { type FormFace, useFormFace } from './useFormFace';

let container: HTMLElement;
let face: FormFace<string>;
let attempts: ((refusal: string | null) => void)[];
let onSaved: ReturnType<typeof vi.fn<() => Promise<void>>>;

function Probe() {
  face = useFormFace(() => '', onSaved);
  if (!face.isOpen) return null;
  return (
    <FormFrame
      kind="probe"
      title="Probe"
      banner={face.banner}
      saving={face.saving}
      cancelLabel="Cancel"
      submitLabel="Save"
      onSubmit={() => void face.submit(() => new Promise<string | null>((settle) => attempts.push(settle)))}
      onClose={face.close}
    >
      <input name="draft" value={face.draft} />
    </FormFrame>
  );
}

const $ = <T extends Element = HTMLElement>(selector: string) => container.querySelector<T>(selector);

async function submit() {
  await act(() => {
    $<HTMLFormElement>('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}
async function answer(index: number, refusal: string | null) {
  await act(async () => {
    attempts[index]!(refusal);
    await Promise.resolve();
  });
}

beforeEach(async () => {
  attempts = [];
  onSaved = vi.fn(() => Promise.resolve());
  container = document.createElement('div');
  document.body.append(container);
  const settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: 'en' }));
  await act(() =>
    render(
      <LanguageProvider settings={settings}>
        <Probe />
      </LanguageProvider>,
      container,
    ),
  );
});
afterEach(async () => {
  await act(() => render(null, container));
  container.remove();
});

describe('the form of a master-data screen', () => {
  it('saves once per submit, keeps a refused draft, and empties only after a save', async () => {
    await act(() => face.open('typed'));
    await submit();
    await submit();
    expect(attempts).toHaveLength(1);
    expect($<HTMLButtonElement>('button[type="submit"]')!.disabled).toBe(true);

    await answer(0, 'Refused');
    expect($('.ui-banner')?.textContent).toBe('Refused');
    expect($<HTMLInputElement>('input[name="draft"]')!.value).toBe('typed');
    expect(onSaved).not.toHaveBeenCalled();

    await submit();
    await answer(1, null);
    expect($('form')).toBeNull();
    expect(face.draft).toBe('');
    expect(face.banner).toBe('');
    expect(onSaved).toHaveBeenCalledTimes(1);
  });

  it('keeps the draft and the banner across closing unless reopened with a fresh draft', async () => {
    await act(() => face.open('typed'));
    await submit();
    await answer(0, 'Refused');
    await act(() => face.close());
    expect($('form')).toBeNull();

    await act(() => face.open());
    expect($<HTMLInputElement>('input[name="draft"]')!.value).toBe('typed');
    expect($('.ui-banner')?.textContent).toBe('Refused');

    await act(() => face.open('fresh'));
    expect($<HTMLInputElement>('input[name="draft"]')!.value).toBe('fresh');
    expect($('.ui-banner')).toBeNull();
  });
});
