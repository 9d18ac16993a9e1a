// The one status line of the settings screen: a success text and an error text shown above the open
// tab. A success text clears itself after a few seconds; an error stays until the next action.

import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';

export const SUCCESS_DISPLAY_MS = 3_000;

export interface StatusLine {
  success: string;
  error: string;
}

export interface StatusReporter {
  clear(): void;
  success(text: string): void;
  error(text: string): void;
}

/** What a tab needs from the screen: the shared busy flag and the status line. */
export interface TabContext {
  busy: boolean;
  setBusy: (busy: boolean) => void;
  status: StatusReporter;
}

export function useStatusLine(): [StatusLine, StatusReporter] {
  const [line, setLine] = useState<StatusLine>({ success: '', error: '' });
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const stopTimer = useCallback(() => {
    if (timer.current !== undefined) clearTimeout(timer.current);
    timer.current = undefined;
  }, []);
  useEffect(() => stopTimer, [stopTimer]);

  const reporter = useMemo<StatusReporter>(
    () => ({
      clear() {
        stopTimer();
        setLine({ success: '', error: '' });
      },
      success(text) {
        stopTimer();
        setLine({ success: text, error: '' });
        timer.current = setTimeout(() => {
          timer.current = undefined;
          setLine((current) => (current.success === text ? { ...current, success: '' } : current));
        }, SUCCESS_DISPLAY_MS);
      },
      error(text) {
        stopTimer();
        setLine({ success: '', error: text });
      },
    }),
    [stopTimer],
  );
  return [line, reporter];
}
