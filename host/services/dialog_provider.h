// Open, save and message dialogs as the dialog service asks for them. The GTK
// backend shows native dialogs; under automation a scripted provider answers.
#pragma once

#include <functional>
#include <map>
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

// One option of a choice a save dialog offers beside the file name.
struct DialogChoiceOption {
  std::string id;     // what the answer names
  std::string label;  // what the person reads
};

// A choice shown in the save dialog itself (a native combo of options), so the
// person decides the form of the file where they name it.
struct DialogChoice {
  std::string id;
  std::string label;
  std::vector<DialogChoiceOption> options;
  std::string selected;  // the option chosen until the person picks another
};

struct SaveDialogRequest {
  std::string title;
  std::string proposed_name;
  std::vector<DialogFilter> filters;
  std::vector<DialogChoice> choices;
};

// The chosen option's id by choice id: every choice the dialog offered.
using DialogChoices = std::map<std::string, std::string>;

struct SavedFile {
  std::string path;
  DialogChoices choices;
};

struct MessageDialogRequest {
  std::string title;
  std::string message;
};

// The chosen path, or nothing when the user cancelled.
using DialogAnswer = std::function<void(std::optional<std::string>)>;
// The chosen path with the options chosen, or nothing when the user cancelled.
using SaveDialogAnswer = std::function<void(std::optional<SavedFile>)>;

class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // All three are called on the main thread and answer on the main thread.
  virtual void open(const OpenDialogRequest& request, DialogAnswer answer) = 0;
  virtual void save(const SaveDialogRequest& request, SaveDialogAnswer answer) = 0;
  virtual void message(const MessageDialogRequest& request, std::function<void()> done) = 0;
};

}  // namespace kest
