#include "host/web_view.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "host/identity.h"
#include "host/navigation.h"

namespace zellivant::host {
namespace {

std::string app_directory(const char* base) {
  return (std::filesystem::path(base) / identity::kApplicationId).string();
}

// Whether the machine has a graphics device to render with (a DRM render node). Without one, OpenGL is
// emulated on the processor, and composited drawing through it costs tens of milliseconds a frame (a
// list that shows its scroll bar stutters for seconds); drawing straight to the window does not.
bool has_render_device() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& assets = *static_cast<const AssetLookup*>(user_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!is_app_origin(uri != nullptr ? uri : "")) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto asset = resolve_asset(path != nullptr ? path : "/", assets);
  if (!asset) {
    g_autoptr(GError) error =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "the page is missing from this build");
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  auto* body = new std::string(std::move(asset->body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body->size()));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  // Once the response carries headers of its own, the view reads the type from them alone; without it
  // here, nosniff makes the view refuse the stylesheet and scripts.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

using OpenExternally = std::function<void(const std::string&)>;

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       gpointer open_externally) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri != nullptr ? uri : "";
  switch (judge_navigation(url, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
    case NavigationVerdict::kLoad:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::kOpenExternally:
      (*static_cast<const OpenExternally*>(open_externally))(url);
      webkit_policy_decision_ignore(decision);
      break;
    case NavigationVerdict::kDrop:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

WebKitWebView* create_web_view_for_automation(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, identity::kProductName);
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view_for_automation), view);
}

}  // namespace

void apply_drawing_settings(WebKitSettings* settings) {
  if (!has_render_device()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // A smooth scroll redraws the whole view at each step of its animation, about ten frames for one page
    // down; drawn by the processor, keys typed meanwhile wait behind them. Without a device the view
    // scrolls in one step.
    webkit_settings_set_enable_smooth_scrolling(settings, FALSE);
  }
}

Result<WebKitWebView*> create_web_view(const WebViewOptions& options) {
  g_autoptr(WebKitWebsiteDataManager) data_manager = webkit_website_data_manager_new(
      "base-data-directory", app_directory(g_get_user_data_dir()).c_str(), "base-cache-directory",
      app_directory(g_get_user_cache_dir()).c_str(), nullptr);
  // The view keeps its own reference to the context.
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_with_website_data_manager(data_manager);
  if (context == nullptr) return Result<WebKitWebView*>::failure("cannot create the web context");
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // Secure, so local storage and WebCrypto work on our scheme as on https.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, identity::kScheme);
  webkit_web_context_register_uri_scheme(context, identity::kScheme, serve_asset,
                                         new AssetLookup(options.assets),
                                         [](gpointer data) { delete static_cast<AssetLookup*>(data); });

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_autoptr(WebKitUserScript) link_script =
      webkit_user_script_new(options.link_interceptor_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, link_script);

  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  apply_drawing_settings(settings);
#ifndef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif

  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
                   settings, "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  if (view == nullptr) return Result<WebKitWebView*>::failure("cannot create the web view");
  g_signal_connect_data(
      view, "decide-policy", G_CALLBACK(decide_policy), new OpenExternally(options.open_externally),
      [](gpointer data, GClosure*) { delete static_cast<OpenExternally*>(data); }, GConnectFlags{});
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  return view;
}

void run_page_script(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace zellivant::host
