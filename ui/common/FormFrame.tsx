// The chrome of a master-data form: the title with the close button, the banner for a refused save, the
// fields the screen supplies, and the cancel and save buttons. A submit while a save runs is ignored, so
// Enter pressed twice never saves twice.

import './screen.css';

import type { ComponentChildren, JSX } from 'preact';
import { useId } from 'preact/hooks';

import { useLanguage } from '../i18n/language';
import { CloseButton } from '../widgets/CloseButton';

export interface FormFrameProps {
  /** Names the form in the page: its `data-form` and its `<kind>-form` class. */
  kind: string;
  title: string;
  banner: string;
  saving: boolean;
  cancelLabel: string;
  submitLabel: string;
  onSubmit: () => void;
  onClose: () => void;
  /** The fields, laid out in the frame's grid. */
  children: ComponentChildren;
}

export function FormFrame(props: FormFrameProps): JSX.Element {
  const { t } = useLanguage();
  const titleId = useId();
  return (
    <form
      class={`ui-form ${props.kind}-form`}
      data-form={props.kind}
      aria-labelledby={titleId}
      onSubmit={(event) => {
        event.preventDefault();
        if (!props.saving) props.onSubmit();
      }}
    >
      <header class="ui-form-header">
        <h2 id={titleId} class="ui-form-title">
          {props.title}
        </h2>
        <CloseButton label={t.closeLabel} onClose={props.onClose} />
      </header>
      {props.banner !== '' && (
        <p class="ui-banner" role="alert">
          {props.banner}
        </p>
      )}
      <div class="ui-fields">{props.children}</div>
      <div class="ui-form-actions">
        <button type="button" class="widget-button" onClick={props.onClose}>
          {props.cancelLabel}
        </button>
        <button type="submit" class="widget-button widget-button-primary" disabled={props.saving}>
          {props.submitLabel}
        </button>
      </div>
    </form>
  );
}
