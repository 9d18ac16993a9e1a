/*
 * Checks an address against a short list of schemes before the desktop's default handler sees it,
 * and wraps the check and the launch as page commands. Folders take a separate path without that
 * check, because their location is fixed when the command is registered.
 */
#include "host/opener.h"

#include <gio/gio.h>

namespace zellivant::host {

bool is_openable_url(std::string_view url) {
  const std::string text(url);
  // Parsing fails for a relative address, so "index.html" is refused here.
  g_autoptr(GUri) uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* scheme = g_uri_get_scheme(uri);
  bool openable = false;
  for (const char* allowed : {"http", "https", "mailto", "tel"}) {
    if (scheme != nullptr && g_ascii_strcasecmp(scheme, allowed) == 0) openable = true;
  }
  // A web address without a host is not something a browser can open. One with a user part
  // ("https://trusted.example@elsewhere.example/") shows a host it does not go to: refused.
  if (openable && (g_ascii_strncasecmp(scheme, "http", 4) == 0)) {
    const char* host = g_uri_get_host(uri);
    openable = host != nullptr && *host != '\0' && g_uri_get_userinfo(uri) == nullptr;
  }
  return openable;
}

Outcome open_url(const std::string& url) {
  if (!is_openable_url(url)) return Outcome::failure("not allowed to open url: " + url);
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    return Outcome::failure("failed to open url: " + std::string(error != nullptr ? error->message : url));
  }
  return Outcome::success(nullptr);
}

Outcome open_folder(const std::filesystem::path& folder) {
  g_autoptr(GError) error = nullptr;
  g_autofree gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, &error);
  // The launch is tried only when the conversion succeeded, so one error variable serves both
  // steps and holds the first failure.
  if (uri != nullptr && g_app_info_launch_default_for_uri(uri, nullptr, &error))
    return Outcome::success(nullptr);
  return Outcome::failure("failed to open folder " + folder.string() + ": " +
                          std::string(error != nullptr ? error->message : "no application shows folders"));
}

void register_database_folder_command(CommandTable& table, std::filesystem::path database_folder) {
  table.add("plugin:opener|open_database_folder", Execution::kSerial,
            [folder = std::move(database_folder)](const nlohmann::json&) { return open_folder(folder); });
}

void register_opener_commands(CommandTable& table) {
  table.add("plugin:opener|open_url", Execution::kSerial, [](const nlohmann::json& args) {
    const auto url = args.find("url");
    // The type is checked first because get would throw on a number or null; a missing url gets
    // the same failure.
    if (url == args.end() || !url->is_string()) {
      return Outcome::failure("invalid arguments for plugin:opener|open_url: url must be a text");
    }
    return open_url(url->get<std::string>());
  });
}

}  // namespace zellivant::host
