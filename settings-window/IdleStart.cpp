// The switch of the Wayland saver's user unit.
#include "IdleStart.h"

#include <cstdlib>
#include <memory>
#include <utility>

namespace mirukiwa {

// Reads and switches the systemd user unit that starts the saver. The reading asks the user's
// service manager over the session bus and blocks for the answer; the switching runs systemctl in
// the background and reports through a callback, with an empty text for success. An empty optional
// means that the state could not be learned or that this is no Wayland session, which differs from
// a plain false.
std::optional<bool> IdleStartState() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!wayland || !*wayland) return std::nullopt;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return std::nullopt;
  // Waits at most 2000 milliseconds; an error shows only as a null reply.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
      "org.freedesktop.systemd1.Manager", "GetUnitFileState", g_variant_new("(s)", IdleStartUnit),
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return std::nullopt;
  // This will point into the reply, so the comparison has to come before the unref.
  const char* state = nullptr;
  g_variant_get(reply, "(&s)", &state);
  // Other states, such as "disabled" or "static", count as off.
  const bool on = g_str_equal(state, "enabled");
  g_variant_unref(reply);
  return on;
}

void SetIdleStart(bool on, std::function<void(const std::string& failure)> done) {
  // With --now the unit is also started or stopped at once.
  const char* argv[] = {"systemctl", "--user",      on ? "enable" : "disable",
                        "--now",     IdleStartUnit, nullptr};
  GError* error = nullptr;
  GSubprocess* process =
      g_subprocess_newv(argv,
                        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                      G_SUBPROCESS_FLAGS_STDERR_PIPE),
                        &error);
  if (!process) {
    // Here the callback runs before SetIdleStart returns, not later from the main loop.
    done(error->message);
    g_error_free(error);
    return;
  }
  // The copy lives on the heap because the process outlasts this call; the completion handler
  // takes ownership and frees it.
  auto* callback = new std::function<void(const std::string&)>(std::move(done));
  g_subprocess_communicate_utf8_async(
      process, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(const std::string&)>> done(
            static_cast<std::function<void(const std::string&)>*>(data));
        auto* process = G_SUBPROCESS(source);
        char* errors = nullptr;
        GError* error = nullptr;
        std::string failure;
        if (!g_subprocess_communicate_utf8_finish(process, result, nullptr, &errors, &error)) {
          failure = error->message;
          g_error_free(error);
        } else if (!g_subprocess_get_successful(process)) {
          // A failed exit without error output still needs some text, as an empty one would read
          // as success.
          failure = errors && *errors ? g_strstrip(errors) : "systemctl";
        }
        g_free(errors);
        g_object_unref(process);
        (*done)(failure);
      },
      callback);
}

}  // namespace mirukiwa
