/*
 * Carries the page's messages to the dispatcher and the outcomes back. on_message() checks the
 * page's origin, turns the message into JSON and dispatches it with a callback that holds the
 * pending reply, which may be answered after on_message() has returned. The dispatcher must
 * outlive the signal connection, because only a pointer to it is kept.
 */
#include "host/bridge.h"

#include <memory>
#include <string>

#include "host/identity.h"
#include "host/navigation.h"

namespace zellivant::host {
namespace {

struct BridgeState {
  WebKitWebView* view;
  Dispatcher* dispatcher;
};

// Owns the page's pending reply until the command answers.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  // Takes its own references, because the signal's arguments are only borrowed for the call; the
  // context is needed later to build the result string.
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // A result travels as its JSON text and the page parses it: handing WebKit a JavaScript object
  // instead costs a structured copy between processes that is ten times slower for large row sets.
  void answer(const Outcome& outcome) {
    if (!outcome.ok()) {
      webkit_script_message_reply_return_error_message(reply, outcome.error().c_str());
      return;
    }
    g_autoptr(JSCValue) value = jsc_value_new_string(context, outcome.json().c_str());
    webkit_script_message_reply_return_value(reply, value);
  }
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer user_data) {
  auto* state = static_cast<BridgeState*>(user_data);
  // Shared so that copies of the callback hold one PendingReply, whose references are dropped when
  // the last copy goes.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));

  // Checked for each message, since the view may have navigated after the bridge was attached.
  const char* page = webkit_web_view_get_uri(state->view);
  if (!is_app_origin(page != nullptr ? page : "")) {
    pending->answer(Outcome::failure("the bridge serves only the application's own page"));
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_json(message, 0);
  // Malformed text yields a discarded value instead of an exception, which must not unwind through
  // GLib's C frames.
  nlohmann::json parsed =
      nlohmann::json::parse(text != nullptr ? text : "", nullptr, /*allow_exceptions=*/false);
  state->dispatcher->dispatch(identity::kMainWindowLabel, parsed,
                              [pending](Outcome outcome) { pending->answer(outcome); });
  return TRUE;
}

}  // namespace

void attach_bridge(WebKitWebView* view, Dispatcher& dispatcher) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // The name must match the detail after "::" in the signal below, or on_message() would not be
  // called.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bridge", nullptr);
  auto* state = new BridgeState{view, &dispatcher};
  // The closure owns the state: its destroy notify deletes it once the handler is disconnected or
  // the content manager is gone.
  g_signal_connect_data(
      content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), state,
      [](gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace zellivant::host
