// A picture held as a data URL: the user's photo or the company logo. The chosen file is read whole into
// the form; nothing is written until the tab is saved.

import { ImagePlus, Trash2 } from 'lucide-preact';
import type { JSX, TargetedEvent } from 'preact';
import { useId, useRef } from 'preact/hooks';

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : '');
    reader.onerror = () => reject(reader.error ?? new Error('the file could not be read'));
    reader.readAsDataURL(file);
  });
}

export interface ImageFieldProps {
  image: string;
  /** Shown in place of a picture: the first letter of the name, upper-cased. */
  initial: string;
  alt: string;
  changeLabel: string;
  removeLabel: string;
  disabled: boolean;
  onChange: (dataUrl: string) => void;
  /** Lets the tab mark the field for tests and styling. */
  name: string;
}

export function ImageField(props: ImageFieldProps): JSX.Element {
  const inputRef = useRef<HTMLInputElement>(null);
  const inputId = useId();

  const onFile = (event: TargetedEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // Cleared so that choosing the same file again after removing it still fires.
    input.value = '';
    if (file === undefined) return;
    readAsDataUrl(file).then(props.onChange, (error: unknown) =>
      console.error('Failed to read the chosen picture:', error),
    );
  };

  return (
    <div class="settings-image-field" data-image-field={props.name}>
      {props.image !== '' ? (
        <img class="settings-image" src={props.image} alt={props.alt} />
      ) : (
        <span class="settings-image settings-image-initial" aria-hidden="true">
          {props.initial}
        </span>
      )}
      <div class="settings-image-actions">
        <input
          ref={inputRef}
          id={inputId}
          type="file"
          accept="image/*"
          class="settings-file-input"
          tabIndex={-1}
          aria-hidden="true"
          onChange={onFile}
        />
        <button
          type="button"
          class="settings-button"
          disabled={props.disabled}
          onClick={() => inputRef.current?.click()}
        >
          <ImagePlus size={16} aria-hidden="true" />
          <span>{props.changeLabel}</span>
        </button>
        {props.image !== '' && (
          <button
            type="button"
            class="settings-button settings-button-danger"
            disabled={props.disabled}
            onClick={() => props.onChange('')}
          >
            <Trash2 size={16} aria-hidden="true" />
            <span>{props.removeLabel}</span>
          </button>
        )}
      </div>
    </div>
  );
}
