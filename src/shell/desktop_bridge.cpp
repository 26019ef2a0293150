/*
 * Connects the page in the web view to the App's operations. A message on the call channel is
 * turned into JSON text on the UI thread, then run on a detached thread of its own through
 * invokeOperation. Its outcome is queued back to the UI thread, where settle calls the page's host
 * object with id, ok and body. emit takes the same queued path to the page's dispatch function. A
 * mutex-guarded count of running calls lets waitForCalls hold shutdown until those threads finish
 * or the limit passes, while window messages go straight to the request handler on the UI thread.
 */
#include "shell/desktop_bridge.h"

#include <nlohmann/json.hpp>

#include <thread>

#include "bridge/operations.h"
#include "shell/ui_dispatch.h"

namespace sorvik {

namespace {
// The constructor's signal names spell these channel names out literally, so renaming one means
// changing the matching signal string as well.
constexpr char kCallChannel[] = "sorvikCall";
constexpr char kWindowChannel[] = "sorvikWindow";
// The keys of the dictionary handed to callPage become the function's named parameters: id, ok and
// body here, name and payload below.
constexpr char kSettleBody[] = "window.__sorvikHost.settle(id, ok, body);";
// Unlike settle, an event that arrives before the page has its host object is dropped rather than
// failing.
constexpr char kDispatchBody[] =
    "if (window.__sorvikHost) window.__sorvikHost.dispatch(name, payload);";

// The returned value is discarded; an error only means there was no page to reach, so it is freed
// and nothing is retried.
void pageCallFinished(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);  // the page was gone or reloading: nothing to settle
}

// Returns "" when the property is missing or is not a string, so a request without an edge passes
// an empty edge.
std::string stringProperty(JSCValue* object, const char* name) {
  JSCValue* v = jsc_value_object_get_property(object, name);
  std::string out;
  if (v != nullptr && jsc_value_is_string(v)) {
    gchar* s = jsc_value_to_string(v);
    out = s;
    g_free(s);
  }
  if (v != nullptr) g_object_unref(v);
  return out;
}
}  // namespace

DesktopBridge::DesktopBridge(App& app, WindowRequestHandler onWindowRequest)
    : app_(app), onWindowRequest_(std::move(onWindowRequest)) {
  content_ = webkit_user_content_manager_new();
  const std::string source = bridgeScriptSource();
  // Top frame only and at document start, so the bridge exists before any of the page's own
  // scripts run.
  WebKitUserScript* script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content_, kCallChannel);
  webkit_user_content_manager_register_script_message_handler(content_, kWindowChannel);
  // The handlers cast this user data back to DesktopBridge, so the bridge has to stay alive as
  // long as the content manager can deliver messages.
  g_signal_connect(content_, "script-message-received::sorvikCall", G_CALLBACK(onCallMessage),
                   this);
  g_signal_connect(content_, "script-message-received::sorvikWindow",
                   G_CALLBACK(onWindowMessage), this);
}

void DesktopBridge::attach(WebKitWebView* view) { view_ = view; }
void DesktopBridge::detach() { view_ = nullptr; }

void DesktopBridge::onCallMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                  gpointer self) {
  auto* bridge = static_cast<DesktopBridge*>(self);
  // The UI thread only turns the message into text; decoding happens on the call's thread.
  gchar* json = jsc_value_to_json(webkit_javascript_result_get_js_value(message), 0);
  // Without text no id can be read, so nothing is settled for this message.
  if (json == nullptr) return;
  std::string text(json);
  g_free(json);
  {
    // The count rises before the thread starts, so waitForCalls can never see zero while a call is
    // about to begin.
    MutexLock lock(bridge->mu_);
    ++bridge->callsRunning_;
  }
  // Nothing joins this thread; the decrement in callFinished is the only thing waitForCalls can
  // wait on.
  std::thread([bridge, text = std::move(text)] {
    bridge->runCall(text);
    bridge->callFinished();
  }).detach();
}

void DesktopBridge::onWindowMessage(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                    gpointer self) {
  auto* bridge = static_cast<DesktopBridge*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (!jsc_value_is_object(value) || !bridge->onWindowRequest_) return;
  bridge->onWindowRequest_(stringProperty(value, "op"), stringProperty(value, "edge"));
}

void DesktopBridge::runCall(const std::string& messageJson) {
  // Passing false for exceptions makes bad text produce a discarded value instead of throwing, and
  // that value then fails the is_object check.
  const nlohmann::json message = nlohmann::json::parse(messageJson, nullptr, false);
  // Without a numeric id there is no promise to settle, so the call is dropped silently.
  if (!message.is_object() || !message.contains("id") || !message["id"].is_number()) return;
  // The id stays a double, like a JavaScript number, and goes back unchanged.
  const double id = message["id"].get<double>();
  const auto method = message.find("method");
  const auto args = message.find("args");
  if (method == message.end() || !method->is_string()) {
    settle(id, false, "malformed call");
    return;
  }
  // Missing args become an empty array: {"id":3,"method":"x"} is invoked with "[]".
  const std::string argsJson = args != message.end() ? args->dump() : "[]";
  CallOutcome outcome;
  // A throwing operation still settles its promise as failed, and the thread still reaches
  // callFinished.
  try {
    outcome = invokeOperation(app_, method->get<std::string>(), argsJson);
  } catch (const std::exception& e) {
    outcome = {CallOutcome::Kind::kFailed, e.what()};
  }
  settle(id, outcome.kind == CallOutcome::Kind::kOk, std::move(outcome.body));
}

void DesktopBridge::settle(double id, bool ok, std::string body) {
  runOnUi([this, id, ok, body = std::move(body)] {
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "id", "d", id);
    g_variant_dict_insert(&args, "ok", "d", ok ? 1.0 : 0.0);  // WebKit passes no booleans
    g_variant_dict_insert(&args, "body", "s", body.c_str());
    callPage(kSettleBody, g_variant_dict_end(&args));
  });
}

void DesktopBridge::emit(std::string_view name, std::string payloadJson) {
  runOnUi([this, name = std::string(name), payload = std::move(payloadJson)] {
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "name", "s", name.c_str());
    g_variant_dict_insert(&args, "payload", "s", payload.c_str());
    callPage(kDispatchBody, g_variant_dict_end(&args));
  });
}

// g_variant_dict_end returns a floating reference; without a view it is sunk and released here,
// otherwise the WebKit call consumes it.
void DesktopBridge::callPage(const char* body, GVariant* arguments) {
  if (view_ == nullptr) {
    g_variant_unref(g_variant_ref_sink(arguments));
    return;
  }
  webkit_web_view_call_async_javascript_function(view_, body, -1, arguments, nullptr, nullptr,
                                                 nullptr, pageCallFinished, nullptr);
}

void DesktopBridge::callFinished() {
  MutexLock lock(mu_);
  // Only the last call to finish wakes the waiters: with two running, the first finish leaves 1
  // and the second reaches 0 and notifies.
  if (--callsRunning_ == 0) idle_.notify_all();
}

void DesktopBridge::waitForCalls(std::chrono::milliseconds limit) {
  MutexLock lock(mu_);
  // Returns at once when nothing is running; after the limit it returns anyway, and calls still
  // running keep going on their threads.
  idle_.wait_for(mu_, limit, [this]() NO_THREAD_SAFETY_ANALYSIS { return callsRunning_ == 0; });
}

}  // namespace sorvik
