// Dialogs answered by a script, for end-to-end tests under automation: the
// test queues answers and reads back what each dialog was asked to show.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/service.h"
#include "services/dialog_provider.h"

namespace kest {

class ScriptedDialogs final : public DialogProvider {
 public:
  void open(const OpenDialogRequest& request, DialogAnswer answer) override;
  void save(const SaveDialogRequest& request, SaveDialogAnswer answer) override;
  void message(const MessageDialogRequest& request, std::function<void()> done) override;

  // From now on open dialogs are the real ones of `real`, answered by real input;
  // their requests are still recorded.
  void hand_open_dialogs_to(DialogProvider* real) { real_open_ = real; }
  // A path, or nothing for "the user cancelled"; a save dialog also takes the
  // options picked in its choices (the dialog's own selection for the others).
  struct Answer {
    std::optional<std::string> path;
    DialogChoices picks;
  };
  void queue_answer(Answer answer) { answers_.push_back(std::move(answer)); }
  const Json& requests() const { return requests_; }

 private:
  Answer next_answer();

  std::deque<Answer> answers_;
  Json requests_ = Json::array();
  DialogProvider* real_open_ = nullptr;
};

// What else a test may do or observe under automation, supplied by the platform.
struct AutomationHooks {
  // Delivers paths as if they had been dropped on the window.
  std::function<void(const std::vector<std::string>&)> drop_files;
  // The links the app handed to the system's default handler, in order.
  std::function<Json()> opened_links;
  // The platform's own dialogs, for a test that drives them with real input.
  DialogProvider* native_dialogs = nullptr;
  // The native dialog shown now ({filters: [names], selected: name}), or null.
  std::function<Json()> native_dialog;
  // Switches the desktop's light or dark preference, as a user would in the system settings.
  std::function<void(bool dark)> set_system_dark;
};

// The "automation" service through which the test drives ScriptedDialogs.
// Registered only when the host runs under automation.
std::unique_ptr<Service> make_automation_service(ScriptedDialogs& dialogs, AutomationHooks hooks);

}  // namespace kest
