// Addresses that leave the application: the host hands http(s), mailto and tel addresses to the
// desktop's handler (the browser, the mail program) and refuses anything else.

import { invoke } from './invoke';

/** Opens `url` outside the application; failures reject with the host's text. */
export async function openExternally(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

/** The company's cloud service address, as the host was built or started with. */
export async function cloudBaseUrl(): Promise<string> {
  const url = await invoke<string>('cloud_base_url');
  return url.replace(/\/+$/, '');
}
