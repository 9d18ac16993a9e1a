// The profile of the user signed in on this machine: name, e-mail, photo and local password.

import { Save } from 'lucide-preact';
import type { JSX } from 'preact';
import { useEffect, useId, useState } from 'preact/hooks';

import { label, useLanguage } from '../../i18n/language';
import { initialOf } from '../../widgets/initial';
import { ImageField } from './ImageField';
import { loadProfileUser, saveProfile } from './queries';
import type { TabContext } from './status';

export const PROFILE_SAVED_TEXT = 'User profile updated successfully!';

interface ProfileForm {
  name: string;
  email: string;
  image: string;
}

const EMPTY_FORM: ProfileForm = { name: '', email: '', image: '' };

export function ProfileTab(props: TabContext & { workspaceId: string; onSave: () => void }): JSX.Element {
  const { t } = useLanguage();
  const { busy, setBusy, status, workspaceId, onSave } = props;
  const [userId, setUserId] = useState('');
  const [form, setForm] = useState<ProfileForm>(EMPTY_FORM);
  // Kept apart from the rest of the form: it is never loaded, and it is emptied once saved.
  const [password, setPassword] = useState('');
  const ids = useId();

  useEffect(() => {
    let current = true;
    loadProfileUser(workspaceId).then(
      (user) => {
        if (!current) return;
        setUserId(user?.id ?? '');
        setForm({ name: user?.name ?? '', email: user?.email ?? '', image: user?.image ?? '' });
        setPassword('');
      },
      (error: unknown) => console.error('Failed to load settings database profiles:', error),
    );
    return () => {
      current = false;
    };
  }, [workspaceId]);

  const edit = (changes: Partial<ProfileForm>) => setForm((previous) => ({ ...previous, ...changes }));

  const save = async (event: Event) => {
    event.preventDefault();
    status.clear();
    setBusy(true);
    const outcome = await saveProfile(userId, { ...form, password });
    setBusy(false);
    if (!outcome.ok) {
      status.error(outcome.error);
      return;
    }
    setPassword('');
    status.success(PROFILE_SAVED_TEXT);
    onSave();
  };

  return (
    <form class="settings-card" onSubmit={(event) => void save(event)} data-settings-form="profile">
      <header class="settings-card-header">
        <div>
          <h2>{label(t, 'userProfileTitle', 'User Profile')}</h2>
          <p class="settings-muted">{label(t, 'userProfileSubtitle')}</p>
        </div>
        {userId !== '' && (
          <span class="settings-badge" data-user-id-badge>
            ID: {userId.slice(0, 8).toUpperCase()}
          </span>
        )}
      </header>

      <ImageField
        name="photo"
        image={form.image}
        initial={initialOf(form.name, 'U')}
        alt={form.name}
        changeLabel={label(t, 'changePhoto', 'Change photo')}
        removeLabel={label(t, 'deletePhoto', 'Remove photo')}
        disabled={busy}
        onChange={(image) => edit({ image })}
      />

      <div class="settings-grid">
        <div class="settings-field">
          <label for={`${ids}-name`}>{label(t, 'fullNameLabel', 'Full Name')}</label>
          <input
            id={`${ids}-name`}
            name="name"
            required
            autocomplete="name"
            value={form.name}
            onInput={(event) => edit({ name: event.currentTarget.value })}
          />
        </div>
        <div class="settings-field">
          <label for={`${ids}-email`}>{label(t, 'emailAddressLabel', 'Email Address')}</label>
          <input
            id={`${ids}-email`}
            name="email"
            type="email"
            required
            autocomplete="email"
            value={form.email}
            onInput={(event) => edit({ email: event.currentTarget.value })}
          />
        </div>
        <div class="settings-field settings-field-wide">
          <label for={`${ids}-password`}>{label(t, 'passwordLabel', 'Password')}</label>
          <input
            id={`${ids}-password`}
            name="password"
            type="password"
            autocomplete="new-password"
            value={password}
            onInput={(event) => setPassword(event.currentTarget.value)}
          />
        </div>
      </div>

      <div class="settings-actions">
        <button type="submit" class="primary-button" disabled={busy}>
          <Save size={16} aria-hidden="true" />
          <span>{label(t, 'saveChangesLabel', 'Save changes')}</span>
        </button>
      </div>
    </form>
  );
}
