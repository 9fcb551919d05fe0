/*
 * GtkPlatform keeps one Window record per label in windows_, each holding a GTK top-level window
 * with a header bar and one WebKit view, and all views share one web context that serves the
 * application scheme through serve_scheme and assets_. Signal handlers get their Window as user
 * data and call back into the platform: script messages go to dispatch_invoke, finished loads to
 * page_loaded, and destroy to destroyed, which drops the record and ends the loop when the last
 * window goes. run calls setup and enters gtk_main only if setup succeeded and made a window. post
 * queues jobs on the main loop and refuses them once run has returned, so invoke replies from
 * other threads reach WebKit on the loop's thread.
 */
#include "gtk/gtk_platform.h"

#include <libsoup/soup.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "launch/links.h"
#include "platform/diag.h"
#include "platform/identity.h"

namespace oru::shell {
namespace fs = std::filesystem;

namespace {
// Cleared when run starts and set once it returns; post checks it so no job is queued on a loop
// that will not run again. It is atomic because post is also reached from invoke replies made off
// the main thread.
std::atomic<bool> loop_gone{false};

// Takes ownership of the GError and frees it; a null error or one without a message yields
// "unknown error".
std::string take_error(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}
}  // namespace

// Signal handlers get a raw pointer to this record, so it must outlive every connected signal;
// destroyed therefore defers its deletion.
struct GtkPlatform::Window {
    GtkPlatform* platform = nullptr;
    std::string label;
    WindowCallbacks callbacks;
    std::function<void()> on_close;
    GtkWidget* window = nullptr;
    GtkWidget* header = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    // The restored ("normal") rectangle, followed while the window is not maximized.
    Placement normal{};
    // Set by window-state events and by maximize; while it is true, configure events leave normal
    // alone.
    bool maximized = false;
    // Filled by add_menu_items, keyed by item id; a repeated id keeps the last widget.
    std::map<int, GtkWidget*> menu_items;
    std::function<void(int)> menu_handler;
    // True while code sets a check mark itself, so the activate signal that setting raises is not
    // taken for a click.
    bool updating_menu = false;
};

namespace {

// ---- the application origin -------------------------------------------------------------------

void serve_scheme(WebKitURISchemeRequest* request, gpointer data) {
    // The user data is the address of the platform's assets_, so a handler set after construction
    // is still seen here.
    auto* assets = static_cast<std::function<Response(const std::string&)>*>(data);
    UrlParts url = split_url(webkit_uri_scheme_request_get_uri(request));
    Response r;
    // Any host other than localhost, or no asset handler at all, gets a 404 with an empty body.
    if (url.host != "localhost" || !*assets) {
        r.status = 404;
        r.mime = "text/plain; charset=utf-8";
    } else {
        const char* path = webkit_uri_scheme_request_get_path(request);
        r = (*assets)(path ? path : "/");
    }
    // The body moves to the heap and GBytes wraps it without a copy; the free function deletes it
    // when the last reference drops, so the stream may outlive this call.
    auto* body = new Bytes(std::move(r.body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(r.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, r.mime.c_str());
    // The handler's own headers go first, then Content-Type from r.mime and Cache-Control are
    // appended to them.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : r.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    soup_message_headers_append(headers, "Content-Type", r.mime.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request now holds the response; these unrefs drop only this function's own references.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// ---- navigation --------------------------------------------------------------------------------

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    // Response decisions are always accepted; only navigation and new-window decisions are checked
    // below.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The two remaining decision types are both navigation policy decisions, so this cast holds.
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    // A null URI becomes an empty string; the user-gesture flag is passed on as a bool.
    NavigationRequest request{webkit_uri_request_get_uri(req) ? webkit_uri_request_get_uri(req) : "",
                              webkit_navigation_action_is_user_gesture(action) != FALSE};
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        if (w->callbacks.new_window) w->callbacks.new_window(request);
        webkit_policy_decision_ignore(decision);  // the host acts itself; never the view's popup
        return TRUE;
    }
    // Without a navigation callback every navigation is refused, the initial start page included.
    Decision d = w->callbacks.navigation ? w->callbacks.navigation(request) : Decision::refuse;
    if (d == Decision::allow) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    // TRUE in every branch, so WebKit never applies its own default decision.
    return TRUE;
}

// window.open reaches the host here (links with a new-window target come through decide-policy):
// the host acts, and the engine's own popup is always refused.
GtkWidget* refuse_popup(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    // A null request or URI is passed on as an empty string.
    const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
    if (w->callbacks.new_window)
        w->callbacks.new_window({uri ? uri : "", webkit_navigation_action_is_user_gesture(action) != FALSE});
    // Returning no view tells WebKit that no popup was created.
    return nullptr;
}

// ---- the invoke bridge ------------------------------------------------------------------------

// One reply to the page, released with its last copy.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    char* json = jsc_value_to_json(value, 0);
    // The JSON text is parsed without exceptions; a parse failure gives a discarded value, which
    // is not an object and fails the check below.
    nlohmann::json message = nlohmann::json::parse(json ? json : "null", nullptr, false);
    g_free(json);
    // Both fields must be strings: {"command":"x","args":"{}"} passes, while an args given as an
    // object is refused.
    if (!message.is_object() || !message["command"].is_string() || !message["args"].is_string()) {
        webkit_script_message_reply_return_error_message(reply, "invoke: malformed call");
        return TRUE;
    }
    // Shared because finish is copied into reply_fn and again into the posted job; the references
    // go only when the last copy is destroyed, whether or not a reply was ever sent.
    std::shared_ptr<PendingReply> pending(
        new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
    // On success result must be JSON text and becomes a value in the page's own context; on
    // failure a JSON string is unwrapped, so "\"no host commands\"" becomes the message no host
    // commands, and any other text is used as it stands.
    auto finish = [pending](bool ok, const std::string& result) {
        if (ok) {
            JSCValue* v = jsc_value_new_from_json(pending->context, result.c_str());
            webkit_script_message_reply_return_value(pending->reply, v);
            g_object_unref(v);
        } else {
            nlohmann::json text = nlohmann::json::parse(result, nullptr, false);
            std::string message_text = text.is_string() ? text.get<std::string>() : result;
            webkit_script_message_reply_return_error_message(pending->reply, message_text.c_str());
        }
    };
    // Only the platform pointer is captured, so the reply does not depend on the Window record
    // still existing.
    GtkPlatform* platform = w->platform;
    // Replies may come from worker threads; WebKit is answered on the main thread.
    InvokeReply reply_fn = [platform, finish](bool ok, std::string result) {
        (void)platform->post([finish, ok, result] { finish(ok, result); });
    };
    // The string checks above make both get calls valid.
    platform->dispatch_invoke(w->label, message["command"].get<std::string>(), message["args"].get<std::string>(),
                              std::move(reply_fn));
    // The reply is sent later through finish.
    return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // Only finished loads are reported; earlier load stages are ignored.
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto* w = static_cast<GtkPlatform::Window*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    w->platform->page_loaded(w->label, uri ? uri : "");
}

// ---- window geometry --------------------------------------------------------------------------

gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    // While maximized the window reports its maximized size; skipping keeps normal as the
    // rectangle to restore.
    if (w->maximized) return FALSE;
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    // Position and size become edges: x 100, y 50, width 800, height 600 give left 100, top 50,
    // right 900, bottom 650.
    w->normal = Placement{x, y, x + width, y + height, false};
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    // Only the maximized bit of the new state is kept; other state bits do not change the flag.
    w->maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return FALSE;
}

// Runs the close hook before GTK destroys the window, which then raises destroy and on_destroy.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    if (w->on_close) w->on_close();
    return FALSE;  // the close goes on
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    w->platform->destroyed(w->label);
}

void on_menu_item(GtkMenuItem* item, gpointer data) {
    auto* w = static_cast<GtkPlatform::Window*>(data);
    // Activations raised by code under the guard, and any before a handler is set, are ignored.
    if (w->updating_menu || !w->menu_handler) return;
    // The id was attached to the widget by add_menu_items.
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "oru-id"));
    if (GTK_IS_CHECK_MENU_ITEM(item)) {
        // The handler sets the check mark itself, from what it saved.
        w->updating_menu = true;
        // The click has already flipped the mark; setting the opposite under the guard, whose
        // nested activate is ignored above, undoes that flip.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)));
        w->updating_menu = false;
    }
    w->menu_handler(id);
}

// A page with a scheme is kept as it is; otherwise it is joined to the origin, so "index.html"
// becomes kAppOrigin + "/index.html".
std::string absolute_start_page(const std::string& page) {
    if (!split_url(page).scheme.empty()) return page;
    return std::string(kAppOrigin) + "/" + page;
}

}  // namespace

// ---- the platform -----------------------------------------------------------------------------

GtkPlatform::GtkPlatform(GtkPlatformOptions options) : options_(std::move(options)) {
    // An empty web_data_dir gives a manager that keeps everything in memory; otherwise data and
    // cache go into two subdirectories.
    WebKitWebsiteDataManager* data =
        options_.web_data_dir.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", (options_.web_data_dir / "data").c_str(),
                                              "base-cache-directory", (options_.web_data_dir / "cache").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    // The context holds the manager, so this reference is dropped.
    g_object_unref(data);
    // No destroy notify is given, because assets_ lives as long as the platform.
    webkit_web_context_register_uri_scheme(context_, std::string(kAppScheme).c_str(), serve_scheme, &assets_, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // Marks the scheme secure and CORS-enabled in the shared context.
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kAppScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kAppScheme).c_str());
}

GtkPlatform::~GtkPlatform() {
    for (auto& [label, w] : windows_) {
        if (w->window) {
            // Handlers are disconnected first so that destroy does not call destroyed, which would
            // erase from windows_ while it is being iterated.
            g_signal_handlers_disconnect_by_data(w->window, w.get());
            gtk_widget_destroy(w->window);
        }
    }
    windows_.clear();
    // The context is released last, after every view using it has been destroyed.
    g_object_unref(context_);
}

// The name is ignored; scripts keep their order and apply only to windows created afterwards,
// since create_window reads the list then.
void GtkPlatform::add_init_script(const std::string&, const std::string& text) { init_scripts_.push_back(text); }
void GtkPlatform::set_invoke_handler(InvokeHandler handler) { invoke_ = std::move(handler); }
void GtkPlatform::set_page_load_handler(std::function<void(const std::string&, const std::string&)> handler) {
    page_load_ = std::move(handler);
}
void GtkPlatform::set_asset_handler(std::function<Response(const std::string&)> handler) { assets_ = std::move(handler); }

void GtkPlatform::dispatch_invoke(const std::string& window, const std::string& command, const std::string& args,
                                  InvokeReply reply) {
    // Without a handler every call fails with a JSON string, which finish unwraps into the
    // message.
    if (invoke_) invoke_(window, command, args, std::move(reply));
    else reply(false, "\"no host commands\"");
}

void GtkPlatform::page_loaded(const std::string& window, const std::string& url) {
    if (page_load_) page_load_(window, url);
    // The view is looked up again by label and is null if the window is already gone.
    if (options_.after_page_load) options_.after_page_load(window, web_view(window));
}

void GtkPlatform::destroyed(const std::string& label) {
    auto it = windows_.find(label);
    // An unknown label is ignored.
    if (it == windows_.end()) return;
    // The widgets are going away with the window; drop them after this signal.
    std::unique_ptr<Window> gone = std::move(it->second);
    windows_.erase(it);
    g_idle_add([](gpointer p) { delete static_cast<Window*>(p); return G_SOURCE_REMOVE; }, gone.release());
    // Closing the last window ends the loop, but only while run is active.
    if (windows_.empty() && running_) gtk_main_quit();
}

Status GtkPlatform::run(std::function<Status()> setup) {
    // Cleared before setup so that setup, and anything it starts, can post.
    loop_gone = false;
    running_ = true;
    Status st = setup();
    // A failed setup, or one that made no window, returns without entering the loop.
    if (st.ok() && !windows_.empty()) gtk_main();
    running_ = false;
    loop_gone = true;
    return st;
}

void GtkPlatform::quit() {
    // Outside run there is no loop to end, so the call does nothing.
    if (running_) gtk_main_quit();
}

Status GtkPlatform::post(std::function<void()> fn) {
    if (loop_gone) return Status::fail("the event loop is gone");
    // The job lives on the heap until GLib calls the destroy notify, which deletes it whether or
    // not it ran.
    auto* job = new std::function<void()>(std::move(fn));
    // GLib lets this be called from any thread; the job runs later on the thread that runs the
    // default main context.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    return {};
}

Status GtkPlatform::create_window(const WindowConfig& config, WindowCallbacks callbacks) {
    // Labels are unique; a second window with the same label is refused.
    if (windows_.count(config.label)) return Status::fail("a window labelled \"" + config.label + "\" already exists");
    auto w = std::make_unique<Window>();
    w->platform = this;
    w->label = config.label;
    w->callbacks = std::move(callbacks);

    w->content = webkit_user_content_manager_new();
    // Each script is injected into the top frame only, at document start.
    auto add_script = [&](const std::string& text) {
        WebKitUserScript* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(w->content, script);
        webkit_user_script_unref(script);
    };
    // The bridge goes first, so the init scripts can rely on it; they follow in the order added.
    add_script(kGtkBridgeScript);
    for (const auto& text : init_scripts_) add_script(text);
    // The name must match the signal detail "oru" connected below.
    webkit_user_content_manager_register_script_message_handler_with_reply(w->content, "oru", nullptr);
    // The pointer stays valid after the unique_ptr moves into the map, because moving the pointer
    // does not move the record.
    g_signal_connect(w->content, "script-message-with-reply-received::oru", G_CALLBACK(on_script_message), w.get());

    w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                           w->content, nullptr));
    g_object_unref(w->content);  // the view holds it
    WebKitSettings* settings = webkit_web_view_get_settings(w->view);
    // Every window.open reaches the new-window decision; the host, not the engine, decides.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // Page console messages are not copied to standard output.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    g_signal_connect(w->view, "decide-policy", G_CALLBACK(decide_policy), w.get());
    g_signal_connect(w->view, "create", G_CALLBACK(refuse_popup), w.get());
    g_signal_connect(w->view, "load-changed", G_CALLBACK(on_load_changed), w.get());

    w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(w->window), config.title.c_str());
    w->header = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(w->header), config.title.c_str());
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(w->header), TRUE);
    gtk_window_set_titlebar(GTK_WINDOW(w->window), w->header);
    gtk_window_set_default_size(GTK_WINDOW(w->window), config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    // Only the minimum size is set as a hint; the maximum is left free.
    gtk_window_set_geometry_hints(GTK_WINDOW(w->window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));
    g_signal_connect(w->window, "configure-event", G_CALLBACK(on_configure), w.get());
    g_signal_connect(w->window, "window-state-event", G_CALLBACK(on_window_state), w.get());
    g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete), w.get());
    g_signal_connect(w->window, "destroy", G_CALLBACK(on_destroy), w.get());
    // Seeds the restore rectangle at the origin with the configured size until the first configure
    // event.
    w->normal = Placement{0, 0, config.width, config.height, false};

    // Loading starts at once, but the window appears only when show is called.
    webkit_web_view_load_uri(w->view, absolute_start_page(config.start_page).c_str());
    windows_[config.label] = std::move(w);
    return {};
}

bool GtkPlatform::has_window(const std::string& label) { return windows_.count(label) != 0; }

void GtkPlatform::on_close_requested(const std::string& label, std::function<void()> fn) {
    // An unknown label is silently ignored.
    if (auto it = windows_.find(label); it != windows_.end()) it->second->on_close = std::move(fn);
}

Status GtkPlatform::show(const std::string& label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return Status::fail("no window labelled \"" + label + "\"");
    gtk_widget_show_all(it->second->window);
    return {};
}

Status GtkPlatform::maximize(const std::string& label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return Status::fail("no window labelled \"" + label + "\"");
    // The flag is set here without waiting for the state event, so placement reports maximized at
    // once and configure events from maximizing do not overwrite normal.
    gtk_window_maximize(GTK_WINDOW(it->second->window));
    it->second->maximized = true;
    return {};
}

std::optional<Placement> GtkPlatform::placement(const std::string& label) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    Placement p = it->second->normal;
    // The restore rectangle is returned with the current maximized flag.
    p.maximized = it->second->maximized;
    return p;
}

Status GtkPlatform::set_placement(const std::string& label, const Placement& p) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return Status::fail("no window labelled \"" + label + "\"");
    GtkWindow* win = GTK_WINDOW(it->second->window);
    // The edges are subtracted in 64 bits, so left -2147483648 and right 2147483647 give
    // 4294967295, which the check below refuses rather than overflowing.
    std::int64_t width = std::int64_t{p.right} - p.left, height = std::int64_t{p.bottom} - p.top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return Status::fail("empty rectangle");
    gtk_window_move(win, p.left, p.top);
    gtk_window_resize(win, static_cast<int>(width), static_cast<int>(height));
    gtk_window_set_default_size(win, static_cast<int>(width), static_cast<int>(height));
    // The restore rectangle is replaced, but the maximized flag is left as it was.
    it->second->normal = Placement{p.left, p.top, p.right, p.bottom, false};
    return {};
}

std::vector<Rect> GtkPlatform::monitors() {
    std::vector<Rect> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    // Monitors with no default display yield an empty list; each entry is a work area as origin
    // and size, not edges.
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle area;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
        out.push_back(Rect{area.x, area.y, area.width, area.height});
    }
    return out;
}

Status GtkPlatform::post_message(const std::string& label, const std::string& json, const std::vector<FileRef>& files) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return Status::fail("no web view labelled \"" + label + "\"");
    nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
    // Invalid JSON is refused here, before any script is built.
    if (data.is_discarded()) return Status::fail("the message is not JSON");
    nlohmann::json refs = nlohmann::json::array();
    for (const auto& f : files) refs.push_back({{"token", f.token}, {"name", f.name}});
    // Only the re-serialized JSON is put into the script, so the text passed in is never inserted
    // into the script as given.
    std::string script = "globalThis.__oruShellDeliver(" + data.dump() + "," + refs.dump() + ");";
    // The page side may be missing (a page that is not ours): that failure arrives later.
    webkit_web_view_evaluate_javascript(
        it->second->view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            // Delivery failures come after this function has already returned success, so they can
            // only be logged.
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value) g_object_unref(value);
            else diag("the launch files were not delivered: ", take_error(error));
        },
        nullptr);
    return {};
}

Status GtkPlatform::open_external(const std::string& url) {
    // An injected handler replaces the system one completely.
    if (options_.open_external) return options_.open_external(url);
    GError* error = nullptr;
    // The error text comes from GLib's GError.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return Status::fail(take_error(error));
    return {};
}

std::optional<fs::path> GtkPlatform::local_data_dir() { return xdg_data_home(); }

std::optional<fs::path> GtkPlatform::executable_path() {
    std::error_code ec;
    // Reads the /proc/self/exe link; any error gives nullopt.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
}

Status GtkPlatform::add_menu_items(const std::string& label, const std::vector<MenuItem>& items,
                                   std::function<void(int)> handler) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return Status::fail("no window labelled \"" + label + "\"");
    // The record's address is passed to each item's activate signal.
    Window& w = *it->second;
    // GTK windows have no system menu: the items go into a menu in the header bar.
    GtkWidget* menu = gtk_menu_new();
    for (const auto& item : items) {
        GtkWidget* entry = item.checkable ? gtk_check_menu_item_new_with_label(item.text.c_str())
                                          : gtk_menu_item_new_with_label(item.text.c_str());
        // The initial mark is set before activate is connected, so no handler runs for it.
        if (item.checkable) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), item.checked);
        g_object_set_data(G_OBJECT(entry), "oru-id", GINT_TO_POINTER(item.id));
        g_signal_connect(entry, "activate", G_CALLBACK(on_menu_item), &w);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
        // A repeated id replaces the earlier widget in the map.
        w.menu_items[item.id] = entry;
    }
    gtk_widget_show_all(menu);
    // Each call adds one more menu button to the header bar.
    GtkWidget* button = gtk_menu_button_new();
    gtk_menu_button_set_popup(GTK_MENU_BUTTON(button), menu);
    gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_header_bar_pack_end(GTK_HEADER_BAR(w.header), button);
    gtk_widget_show_all(button);
    // Replaces any earlier handler, and with it the handler for items from earlier calls.
    w.menu_handler = std::move(handler);
    return {};
}

void GtkPlatform::set_menu_item_checked(const std::string& label, int id, bool checked) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return;
    auto item = it->second->menu_items.find(id);
    if (item == it->second->menu_items.end() || !GTK_IS_CHECK_MENU_ITEM(item->second)) return;
    // The guard stops on_menu_item from taking this change for a click; unknown labels, unknown
    // ids and plain items are ignored above.
    it->second->updating_menu = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item->second), checked);
    it->second->updating_menu = false;
}

bool GtkPlatform::message_box(const std::string& owner, const std::string& caption, const std::string& text,
                              DialogKind kind) {
    auto it = windows_.find(owner);
    // An unknown owner gives a dialog with no parent.
    GtkWindow* parent = it == windows_.end() ? nullptr : GTK_WINDOW(it->second->window);
    // A question and an information box keep their kinds; every other kind is shown as an error.
    GtkMessageType type = kind == DialogKind::question      ? GTK_MESSAGE_QUESTION
                          : kind == DialogKind::information ? GTK_MESSAGE_INFO
                                                            : GTK_MESSAGE_ERROR;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type,
                                               kind == DialogKind::question ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s",
                                               text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    // gtk_dialog_run blocks in a nested loop until the dialog is answered or closed.
    int answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Only a question answered Yes returns true; closing the dialog gives another response and so
    // false.
    return kind == DialogKind::question && answer == GTK_RESPONSE_YES;
}

std::string GtkPlatform::ui_language() {
    const char* const* names = g_get_language_names();
    // Uses the first of GLib's language names, or an empty string when there is none.
    return names && names[0] ? names[0] : "";
}

// Returns nullptr for an unknown label, as do the two lookups below.
GtkWindow* GtkPlatform::gtk_window(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : GTK_WINDOW(it->second->window);
}

GtkWidget* GtkPlatform::menu_item(const std::string& label, int id) {
    auto it = windows_.find(label);
    if (it == windows_.end()) return nullptr;
    auto item = it->second->menu_items.find(id);
    return item == it->second->menu_items.end() ? nullptr : item->second;
}

WebKitWebView* GtkPlatform::web_view(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second->view;
}

}  // namespace oru::shell
