// Open, save and message dialogs as the dialog service asks for them. The GTK
// backend shows native dialogs; under automation a scripted provider answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kest {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots: "pdf", "png"
};

struct OpenDialogRequest {
  std::string title;
  std::vector<DialogFilter> filters;
};

struct SaveDialogRequest {
  std::string title;
  std::string proposed_name;
  std::vector<DialogFilter> filters;
};

struct MessageDialogRequest {
  std::string title;
  std::string message;
};

// The chosen path, or nothing when the user cancelled.
using DialogAnswer = std::function<void(std::optional<std::string>)>;

class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // All three are called on the main thread and answer on the main thread.
  virtual void open(const OpenDialogRequest& request, DialogAnswer answer) = 0;
  virtual void save(const SaveDialogRequest& request, DialogAnswer answer) = 0;
  virtual void message(const MessageDialogRequest& request, std::function<void()> done) = 0;
};

}  // namespace kest
