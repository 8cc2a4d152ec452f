// With no answer queued, a dialog is cancelled, as a user closing it would.
#include "services/scripted_dialogs.h"

#include <algorithm>

#include "core/main_loop.h"
#include "services/page_path.h"

namespace kest {

namespace {

// Plays the part of the user in front of the dialogs: answers are queued through the automation
// service, and each dialog takes the next one in order of arrival. Each dialog shown is also
// written to a log of requests, which the test reads back through the same service. Answers go out
// through the main loop rather than from inside the call. Open dialogs can be handed over to a
// real provider, after which they no longer draw on the queue.
Json filters_json(const std::vector<DialogFilter>& filters) {
  Json out = Json::array();
  for (const auto& f : filters) out.push_back({{"name", f.name}, {"extensions", f.extensions}});
  return out;
}

// A path is logged in the page's form, the same form in which the test queued it; a cancelled
// dialog is logged as null.
Json answer_json(const std::optional<std::string>& answer) {
  return answer ? Json(to_page_path(*answer)) : Json(nullptr);
}

// A test names files as the page does (page_path.h), so that it can name a file whose name is
// not UTF-8; the dialog answers with the file's own bytes, as a real one would.
std::string native_of(const std::string& page) { return to_native_path(page).value_or(page); }

Json choices_json(const std::vector<DialogChoice>& choices) {
  Json out = Json::array();
  for (const auto& c : choices) {
    Json options = Json::array();
    for (const auto& o : c.options) options.push_back({{"id", o.id}, {"label", o.label}});
    out.push_back(
        {{"id", c.id}, {"label", c.label}, {"options", options}, {"selected", c.selected}});
  }
  return out;
}

// A queued answer: a path, null, or {path, choices: {choice id: option id}}.
std::optional<ScriptedDialogs::Answer> parse_answer(const Json& a) {
  // An answer without a path means the user cancelled, which is valid; nullopt is kept for values
  // of the wrong shape.
  if (a.is_null()) return ScriptedDialogs::Answer{};
  if (a.is_string()) return ScriptedDialogs::Answer{native_of(a.get<std::string>()), {}};
  if (!a.is_object()) return std::nullopt;
  auto path = a.find("path");
  auto choices = a.find("choices");
  if (path == a.end() || !path->is_string()) return std::nullopt;
  ScriptedDialogs::Answer answer{native_of(path->get<std::string>()), {}};
  // Choices may be left out: each choice of the dialog then keeps its own selection.
  if (choices == a.end()) return answer;
  if (!choices->is_object()) return std::nullopt;
  for (const auto& [id, option] : choices->items()) {
    if (!option.is_string()) return std::nullopt;
    answer.picks[id] = option.get<std::string>();
  }
  return answer;
}

}  // namespace

// Takes the oldest answer off the queue. Open and save dialogs share the queue, so a test must
// queue answers in the order in which the dialogs will appear.
ScriptedDialogs::Answer ScriptedDialogs::next_answer() {
  if (answers_.empty()) return {};
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void ScriptedDialogs::open(const OpenDialogRequest& request, DialogAnswer answer) {
  // Queued answers stay untouched here. The log says "native" in place of a path because the real
  // dialog has not been answered yet.
  if (real_open_) {
    requests_.push_back({{"kind", "open"}, {"title", request.title},
                         {"filters", filters_json(request.filters)}, {"answer", "native"}});
    return real_open_->open(request, std::move(answer));
  }
  // An open dialog has no choices, so picks queued with the path are dropped.
  auto chosen = next_answer().path;
  requests_.push_back({{"kind", "open"}, {"title", request.title},
                       {"filters", filters_json(request.filters)}, {"answer", answer_json(chosen)}});
  // Posted, so that open() returns before its caller hears the answer, as with a dialog that waits
  // for a user.
  post_to_main([answer = std::move(answer), chosen] { answer(chosen); });
}

// Uses a queued answer even after open dialogs have been handed to the real provider.
void ScriptedDialogs::save(const SaveDialogRequest& request, SaveDialogAnswer answer) {
  auto next = next_answer();
  std::optional<SavedFile> saved;
  if (next.path) {
    saved = SavedFile{*next.path, {}};
    // Like the native combo: only offered options can be picked, the rest keep their selection.
    for (const auto& choice : request.choices) {
      auto pick = next.picks.find(choice.id);
      const bool offered = pick != next.picks.end() &&
                           std::any_of(choice.options.begin(), choice.options.end(),
                                       [&](const auto& o) { return o.id == pick->second; });
      // With options "a" and "b" and "a" selected, a pick of "b" gives "b", while a pick of "c" or
      // none gives "a". Picks for a choice the dialog does not have are ignored, since the loop
      // goes over the request's choices.
      saved->choices[choice.id] = offered ? pick->second : choice.selected;
    }
  }
  Json record{{"kind", "save"}, {"title", request.title},
              {"proposedName", request.proposed_name},
              {"filters", filters_json(request.filters)}, {"answer", answer_json(next.path)}};
  if (!request.choices.empty()) {
    record["choices"] = choices_json(request.choices);
    // Logs the selections that resulted, not the picks as queued, and null when the dialog was
    // cancelled.
    record["chosen"] = saved ? Json(saved->choices) : Json(nullptr);
  }
  requests_.push_back(std::move(record));
  post_to_main([answer = std::move(answer), saved] { answer(saved); });
}

// A message has nothing to choose, so it takes no answer from the queue and counts as dismissed on
// a later turn of the main loop.
void ScriptedDialogs::message(const MessageDialogRequest& request, std::function<void()> done) {
  requests_.push_back({{"kind", "message"}, {"title", request.title}, {"message", request.message}});
  post_to_main(std::move(done));
}

namespace {

// Gives the test its controls: operations on the dialogs go to the shared ScriptedDialogs, the
// others to hooks filled in by the platform. Each operation is answered directly within the call.
class AutomationService final : public Service {
 public:
  AutomationService(ScriptedDialogs& dialogs, AutomationHooks hooks)
      : dialogs_(dialogs), hooks_(std::move(hooks)) {}
  std::string_view name() const override { return "automation"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "queueDialogAnswers") {
      auto answers = args.find("answers");
      constexpr const char* kShape = "answers must be paths, nulls or {path, choices}";
      if (answers == args.end() || !answers->is_array()) return reply(fail(kShape));
      // All answers are parsed before the first is queued, so one malformed entry leaves the queue
      // as it was.
      std::vector<ScriptedDialogs::Answer> parsed;
      for (const auto& a : *answers) {
        auto answer = parse_answer(a);
        if (!answer) return reply(fail(kShape));
        parsed.push_back(std::move(*answer));
      }
      for (auto& a : parsed) dialogs_.queue_answer(std::move(a));
      return reply(Json(nullptr));
    }
    // Gives the whole log since the start; reading does not clear it, so a test that wants only
    // new requests must remember how many it has seen.
    if (op == "dialogRequests") return reply(dialogs_.requests());
    if (op == "openedLinks") return reply(hooks_.opened_links());
    if (op == "useNativeOpenDialog") {
      if (!hooks_.native_dialogs) return reply(fail("this host has no native dialogs"));
      // Holds for all later open dialogs: no operation here switches back to queued answers.
      dialogs_.hand_open_dialogs_to(hooks_.native_dialogs);
      return reply(Json(nullptr));
    }
    // A platform without this hook answers null, the same as when no native dialog is showing.
    if (op == "nativeDialog") return reply(hooks_.native_dialog ? hooks_.native_dialog() : Json(nullptr));
    if (op == "setSystemDark") {
      auto dark = args.find("dark");
      if (dark == args.end() || !dark->is_boolean()) return reply(fail("dark must be true or false"));
      if (!hooks_.set_system_dark) return reply(fail("this host cannot change the system's theme"));
      hooks_.set_system_dark(dark->get<bool>());
      return reply(Json(nullptr));
    }
    if (op == "dropFiles") {
      auto paths = args.find("paths");
      if (paths == args.end() || !paths->is_array()) return reply(fail("paths must be an array"));
      std::vector<std::string> list;
      for (const auto& p : *paths) {
        if (!p.is_string()) return reply(fail("paths must be strings"));
        // Dropped paths arrive in the page's form and are turned into native ones, as queued
        // answers are.
        list.push_back(native_of(p.get<std::string>()));
      }
      hooks_.drop_files(list);
      return reply(Json(nullptr));
    }
    reply(fail("unknown operation: automation." + std::string(op)));
  }

 private:
  ScriptedDialogs& dialogs_;
  AutomationHooks hooks_;
};

}  // namespace

std::unique_ptr<Service> make_automation_service(ScriptedDialogs& dialogs, AutomationHooks hooks) {
  return std::make_unique<AutomationService>(dialogs, std::move(hooks));
}

}  // namespace kest
