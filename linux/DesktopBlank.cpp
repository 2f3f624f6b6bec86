// The desktop's own blank and lock: GNOME's through GSettings, KDE Plasma's from its settings
// files, each parsed by a pure function of what was read.
#include "DesktopBlank.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "ConfigFiles.h"
#include "IniText.h"
#include "IntegerRule.h"

namespace mirukiwa {

namespace {

// The idle time the saver takes with no blank known, and the lead it keeps before one.
constexpr int32_t kPlainIdleSeconds = 300;
constexpr int32_t kLeadSeconds = 60;

// $XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
bool NamesDesktop(std::string_view list, std::string_view desktop) {
  while (!list.empty()) {
    const size_t colon = list.find(':');
    if (list.substr(0, colon) == desktop) return true;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return false;
}

// KConfig's booleans.
std::optional<bool> KdeBool(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string lower;
  for (const char c : *value) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "true" || lower == "on" || lower == "yes" || lower == "1") return true;
  if (lower == "false" || lower == "off" || lower == "no" || lower == "0") return false;
  return std::nullopt;
}

std::optional<int32_t> KdeInteger(const std::optional<std::string>& value) {
  return value ? ConvertInteger(*value) : std::nullopt;
}

// A key of a GNOME schema when it is installed with the type wanted: g_settings_new aborts on a
// schema that is not there, and a getter on a key of another type.
class GnomeSchema {
 public:
  explicit GnomeSchema(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source) schema_ = g_settings_schema_source_lookup(source, id, TRUE);
    if (schema_) settings_ = g_settings_new_full(schema_, nullptr, nullptr);
  }
  ~GnomeSchema() {
    if (settings_) g_object_unref(settings_);
    if (schema_) g_settings_schema_unref(schema_);
  }
  GnomeSchema(const GnomeSchema&) = delete;
  GnomeSchema& operator=(const GnomeSchema&) = delete;

  // The key's value, or nothing when the schema or the key is missing or of another type.
  std::optional<uint32_t> Uint(const char* key) const {
    return Get<uint32_t>(key, G_VARIANT_TYPE_UINT32, g_variant_get_uint32);
  }
  std::optional<bool> Bool(const char* key) const {
    return Get<bool>(key, G_VARIANT_TYPE_BOOLEAN, g_variant_get_boolean);
  }

 private:
  template <typename T, typename Getter>
  std::optional<T> Get(const char* key, const GVariantType* type, Getter get) const {
    if (!settings_ || !g_settings_schema_has_key(schema_, key)) return std::nullopt;
    GVariant* value = g_settings_get_value(settings_, key);
    std::optional<T> result;
    if (g_variant_is_of_type(value, type)) result = static_cast<T>(get(value));
    g_variant_unref(value);
    return result;
  }

  GSettingsSchema* schema_ = nullptr;
  GSettings* settings_ = nullptr;
};

std::optional<DesktopBlank> ReadGnomeBlank() {
  const GnomeSchema session("org.gnome.desktop.session");
  const GnomeSchema screensaver("org.gnome.desktop.screensaver");
  const std::optional<uint32_t> idleDelay = session.Uint("idle-delay");
  if (!idleDelay) return std::nullopt;
  return GnomeBlank(*idleDelay, screensaver.Bool("lock-enabled").value_or(false),
                    screensaver.Uint("lock-delay").value_or(0));
}

std::optional<DesktopBlank> ReadKdeBlank() {
  const std::string home = ConfigHome();
  if (home.empty()) return std::nullopt;
  // A file that cannot be read counts as missing: the settings window says what it could read.
  return KdeBlank(ReadConfigText(home + "/kscreenlockerrc", "screen locker's settings").text,
                  ReadConfigText(home + "/powermanagementprofilesrc", "power settings").text);
}

}  // namespace

DesktopBlank GnomeBlank(uint32_t idleDelay, bool lockEnabled, uint32_t lockDelay) {
  DesktopBlank blank{"GNOME", std::nullopt, std::nullopt};
  const auto seconds = [](uint64_t value) {
    return static_cast<int32_t>(std::min<uint64_t>(value, INT32_MAX));
  };
  if (idleDelay == 0) return blank;
  blank.blankSeconds = seconds(idleDelay);
  if (lockEnabled) blank.lockSeconds = seconds(uint64_t{idleDelay} + lockDelay);
  return blank;
}

DesktopBlank KdeBlank(const std::optional<std::string>& screenLocker,
                      const std::optional<std::string>& powerManagement) {
  DesktopBlank blank{"KDE Plasma", std::nullopt, std::nullopt};
  const std::string locker = screenLocker.value_or("");
  const bool autolock = KdeBool(ReadIniValue(locker, "Daemon", "Autolock")).value_or(true);
  const int32_t minutes = KdeInteger(ReadIniValue(locker, "Daemon", "Timeout")).value_or(5);
  if (autolock && minutes > 0) blank.lockSeconds = std::min(minutes, INT32_MAX / 60) * 60;
  if (powerManagement) {
    // KConfig's nested group [AC][DPMSControl] is one header to the INI reader.
    const std::optional<int32_t> idleTime =
        KdeInteger(ReadIniValue(*powerManagement, "AC][DPMSControl", "idleTime"));
    if (idleTime && *idleTime > 0) blank.blankSeconds = idleTime;
  }
  return blank;
}

std::optional<DesktopBlank> ReadDesktopBlank() {
  const char* current = std::getenv("XDG_CURRENT_DESKTOP");
  if (!current) return std::nullopt;
  if (NamesDesktop(current, "GNOME")) return ReadGnomeBlank();
  if (NamesDesktop(current, "KDE")) return ReadKdeBlank();
  return std::nullopt;
}

std::optional<int32_t> DesktopTakesOver(const std::optional<DesktopBlank>& blank) {
  if (!blank) return std::nullopt;
  std::optional<int32_t> first = blank->blankSeconds;
  if (blank->lockSeconds && (!first || *blank->lockSeconds < *first)) first = blank->lockSeconds;
  return first;
}

int32_t DefaultIdleSeconds(const std::optional<DesktopBlank>& blank) {
  const std::optional<int32_t> first = DesktopTakesOver(blank);
  if (first && *first >= 2 * kLeadSeconds) return *first - kLeadSeconds;
  return kPlainIdleSeconds;
}

}  // namespace mirukiwa
