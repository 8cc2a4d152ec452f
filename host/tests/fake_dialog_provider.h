// Stands in for the person at the dialogs: answers from a queue and keeps every request.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "services/dialog_provider.h"

namespace kest::test {

class FakeDialogProvider final : public DialogProvider {
 public:
  std::deque<std::optional<std::string>> answers;  // a path, or nullopt for cancel
  // Options the person picks in the next save dialogs; the dialog's own selection otherwise.
  std::deque<DialogChoices> picks;
  std::vector<OpenDialogRequest> opens;
  std::vector<SaveDialogRequest> saves;
  std::vector<MessageDialogRequest> messages;

  void open(const OpenDialogRequest& request, DialogAnswer answer) override {
    opens.push_back(request);
    respond(std::move(answer));
  }
  void save(const SaveDialogRequest& request, SaveDialogAnswer answer) override {
    saves.push_back(request);
    DialogChoices chosen;
    for (const auto& choice : request.choices) chosen[choice.id] = choice.selected;
    if (!picks.empty()) {
      for (const auto& [id, option] : picks.front()) chosen[id] = option;
      picks.pop_front();
    }
    respond([answer = std::move(answer), chosen](std::optional<std::string> path) {
      if (!path) return answer(std::nullopt);
      answer(SavedFile{*path, chosen});
    });
  }
  void message(const MessageDialogRequest& request, std::function<void()> done) override {
    messages.push_back(request);
    post_to_main(std::move(done));
  }

 private:
  void respond(DialogAnswer answer) {
    std::optional<std::string> next;
    if (!answers.empty()) {
      next = answers.front();
      answers.pop_front();
    }
    post_to_main([answer = std::move(answer), next] { answer(next); });
  }
};

}  // namespace kest::test
