// With no answer queued, a dialog is cancelled, as a user closing it would.
#include "services/scripted_dialogs.h"

#include "core/main_loop.h"

namespace kest {

namespace {

Json filters_json(const std::vector<DialogFilter>& filters) {
  Json out = Json::array();
  for (const auto& f : filters) out.push_back({{"name", f.name}, {"extensions", f.extensions}});
  return out;
}

Json answer_json(const std::optional<std::string>& answer) {
  return answer ? Json(*answer) : Json(nullptr);
}

}  // namespace

std::optional<std::string> ScriptedDialogs::next_answer() {
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void ScriptedDialogs::open(const OpenDialogRequest& request, DialogAnswer answer) {
  if (real_open_) {
    requests_.push_back({{"kind", "open"}, {"title", request.title},
                         {"filters", filters_json(request.filters)}, {"answer", "native"}});
    return real_open_->open(request, std::move(answer));
  }
  auto chosen = next_answer();
  requests_.push_back({{"kind", "open"}, {"title", request.title},
                       {"filters", filters_json(request.filters)}, {"answer", answer_json(chosen)}});
  post_to_main([answer = std::move(answer), chosen] { answer(chosen); });
}

void ScriptedDialogs::save(const SaveDialogRequest& request, DialogAnswer answer) {
  auto chosen = next_answer();
  requests_.push_back({{"kind", "save"}, {"title", request.title},
                       {"proposedName", request.proposed_name},
                       {"filters", filters_json(request.filters)}, {"answer", answer_json(chosen)}});
  post_to_main([answer = std::move(answer), chosen] { answer(chosen); });
}

void ScriptedDialogs::message(const MessageDialogRequest& request, std::function<void()> done) {
  requests_.push_back({{"kind", "message"}, {"title", request.title}, {"message", request.message}});
  post_to_main(std::move(done));
}

namespace {

class AutomationService final : public Service {
 public:
  AutomationService(ScriptedDialogs& dialogs, AutomationHooks hooks)
      : dialogs_(dialogs), hooks_(std::move(hooks)) {}
  std::string_view name() const override { return "automation"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "queueDialogAnswers") {
      auto answers = args.find("answers");
      if (answers == args.end() || !answers->is_array()) {
        return reply(fail("answers must be an array of paths or nulls"));
      }
      for (const auto& a : *answers) {
        if (!a.is_string() && !a.is_null()) return reply(fail("answers must be paths or nulls"));
      }
      for (const auto& a : *answers) {
        dialogs_.queue_answer(a.is_string() ? std::optional(a.get<std::string>()) : std::nullopt);
      }
      return reply(Json(nullptr));
    }
    if (op == "dialogRequests") return reply(dialogs_.requests());
    if (op == "openedLinks") return reply(hooks_.opened_links());
    if (op == "useNativeOpenDialog") {
      if (!hooks_.native_dialogs) return reply(fail("this host has no native dialogs"));
      dialogs_.hand_open_dialogs_to(hooks_.native_dialogs);
      return reply(Json(nullptr));
    }
    if (op == "nativeDialog") return reply(hooks_.native_dialog ? hooks_.native_dialog() : Json(nullptr));
    if (op == "dropFiles") {
      auto paths = args.find("paths");
      if (paths == args.end() || !paths->is_array()) return reply(fail("paths must be an array"));
      std::vector<std::string> list;
      for (const auto& p : *paths) {
        if (!p.is_string()) return reply(fail("paths must be strings"));
        list.push_back(p.get<std::string>());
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
