// The form that takes the list's place: whether it shows, the draft being typed, the banner above the
// fields and the held save button. Closing only hides the form, so a screen that reopens it without a new
// draft finds everything as it was left; a successful save empties it and hands over to `onSaved`.

import { useState } from 'preact/hooks';

export interface FormFace<Draft> {
  isOpen: boolean;
  draft: Draft;
  setDraft: (draft: Draft) => void;
  banner: string;
  setBanner: (text: string) => void;
  saving: boolean;
  /** Shows the form, starting over from `draft` with no banner when one is given. */
  open: (draft?: Draft) => void;
  close: () => void;
  /**
   * Runs `attempt` with the save button held. The text it returns is shown in the banner and the form keeps
   * everything typed; null means saved: the form closes, empties, and `onSaved` runs.
   */
  submit: (attempt: () => Promise<string | null>) => Promise<void>;
}

export function useFormFace<Draft>(blank: () => Draft, onSaved: () => Promise<void>): FormFace<Draft> {
  const [isOpen, setOpen] = useState(false);
  const [draft, setDraft] = useState<Draft>(blank);
  const [banner, setBanner] = useState('');
  const [saving, setSaving] = useState(false);

  const open = (fresh?: Draft) => {
    if (fresh !== undefined) {
      setDraft(fresh);
      setBanner('');
    }
    setOpen(true);
  };

  const submit = async (attempt: () => Promise<string | null>) => {
    setSaving(true);
    let refusal: string | null;
    try {
      refusal = await attempt();
    } finally {
      setSaving(false);
    }
    if (refusal !== null) {
      setBanner(refusal);
      return;
    }
    setOpen(false);
    setDraft(blank());
    setBanner('');
    await onSaved();
  };

  return { isOpen, draft, setDraft, banner, setBanner, saving, open, close: () => setOpen(false), submit };
}
