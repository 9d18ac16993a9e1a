// Injected into the page by the host: hands web, mail and telephone links that would open a new
// window (target "_blank", or Ctrl/Shift held) to the desktop's own handler instead.
(() => {
  const OPENABLE = new Set(["http:", "https:", "mailto:", "tel:"]);
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event
      .composedPath()
      .find((node) => node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement);
    if (!link || !link.getAttribute("href")) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!OPENABLE.has(url.protocol)) return;
    event.preventDefault();
    window.webkit.messageHandlers.bridge
      .postMessage({ cmd: "plugin:opener|open_url", args: { url: url.href } })
      .catch(() => {});
  });
})();
