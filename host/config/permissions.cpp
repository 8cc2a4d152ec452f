// The page permissions. Only operations that exist are listed: a permitted
// operation without an implementation would be a promise the host cannot keep.
#include "config/permissions.h"

#include <utility>

namespace kest {

namespace {
// A plain array, so that adding an operation is one line.
constexpr std::pair<std::string_view, std::string_view> kAllowed[] = {
    {"dialog", "open"},
    {"dialog", "save"},
    {"dialog", "message"},
    {"fs", "read"},
    {"fs", "write"},
    {"sql", "load"},
    {"sql", "execute"},
    {"sql", "select"},
    {"sql", "close"},
    {"pdf", "annotate"},
    {"textIndex", "open"},
    {"textIndex", "store"},
    {"textIndex", "search"},
    {"identity", "fingerprint"},
    {"identity", "exists"},
    {"image", "decodeTiff"},
    {"image", "previewPng"},
    {"window", "startDragging"},
    {"window", "toggleMaximize"},
    {"window", "toggleFullscreen"},
    {"window", "leaveFullscreen"},
    {"app", "info"},
    {"launch", "takeFiles"},
    {"recent", "record"},
    {"recent", "list"},
    {"recent", "open"},
    {"recent", "remove"},
    // Exists only under automation, where end-to-end tests answer the dialogs.
    {"automation", "queueDialogAnswers"},
    {"automation", "dialogRequests"},
    {"automation", "dropFiles"},
    {"automation", "openedLinks"},
    {"automation", "useNativeOpenDialog"},
    {"automation", "nativeDialog"},
    {"automation", "setSystemDark"},
};
}  // namespace

bool page_may_call(std::string_view service, std::string_view op) {
  for (const auto& [s, o] : kAllowed) {
    if (s == service && o == op) return true;
  }
  return false;
}

}  // namespace kest
