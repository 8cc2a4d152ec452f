// "dialog.open", "dialog.save", "dialog.message": every chosen path joins the granted set.
#include "services/dialog_service.h"

#include <optional>

namespace kest {

namespace {

// Turns the page's requests for open, save and message dialogs into calls on the dialog provider
// and sends the outcome back through the reply. Arguments are checked in full before the provider
// is called, so a malformed request gets an error and shows no dialog. Each pending dialog keeps
// what it needs in its own callback, and a path from an open or save dialog is granted there
// before the reply goes out. Cancelling answers null and grants nothing.
std::string invalid(std::string_view op, std::string_view what) {
  return "invalid arguments for dialog." + std::string(op) + ": " + std::string(what);
}

// An absent or null field reads as empty text; anything but a string is refused.
Result<std::string> optional_text(std::string_view op, const Json& args, const char* key) {
  auto field = args.find(key);
  if (field == args.end() || field->is_null()) return std::string();
  if (!field->is_string()) return fail(invalid(op, std::string(key) + " must be a string"));
  return field->get<std::string>();
}

// One malformed entry refuses the whole list, so a dialog never opens with part of its filters. An
// absent or null field gives an empty list, and an entry with an empty extensions array passes.
Result<std::vector<DialogFilter>> filters_of(std::string_view op, const Json& args) {
  const std::string shape = "filters must be a list of {name, extensions}";
  std::vector<DialogFilter> filters;
  auto field = args.find("filters");
  if (field == args.end() || field->is_null()) return filters;
  if (!field->is_array()) return fail(invalid(op, shape));
  for (const Json& item : *field) {
    if (!item.is_object()) return fail(invalid(op, shape));
    auto name = item.find("name");
    auto extensions = item.find("extensions");
    if (name == item.end() || !name->is_string()) return fail(invalid(op, shape));
    if (extensions == item.end() || !extensions->is_array()) return fail(invalid(op, shape));
    // Extensions are checked for type only and passed on as given; a leading dot would not be
    // stripped here.
    DialogFilter filter{name->get<std::string>(), {}};
    for (const Json& extension : *extensions) {
      if (!extension.is_string()) return fail(invalid(op, shape));
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// [{id, label, options: [{id, label}], selected}]: the selected option must be one of them.
Result<std::vector<DialogChoice>> choices_of(const Json& args) {
  // Already the complete error text, prefix included, whereas the shape text in filters_of gets
  // its prefix at each failure.
  const std::string shape =
      invalid("save", "choices must be a list of {id, label, options: [{id, label}], selected}");
  std::vector<DialogChoice> choices;
  auto field = args.find("choices");
  if (field == args.end() || field->is_null()) return choices;
  if (!field->is_array()) return fail(shape);
  // Returns a pointer into the parsed JSON, or null when the key is missing or holds something
  // other than a string. The pointer is good only while args lives, so the values are copied into
  // DialogChoice below. An empty string counts as present.
  auto text = [](const Json& object, const char* key) -> const std::string* {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  for (const Json& item : *field) {
    if (!item.is_object()) return fail(shape);
    const std::string* id = text(item, "id");
    const std::string* label = text(item, "label");
    const std::string* selected = text(item, "selected");
    auto options = item.find("options");
    // The comparison with end() must come before options is dereferenced. An empty list is refused
    // too, since no selected option could be found in it.
    if (!id || !label || !selected || options == item.end() || !options->is_array() ||
        options->empty()) {
      return fail(shape);
    }
    DialogChoice choice{*id, *label, {}, *selected};
    bool selected_offered = false;
    for (const Json& option : *options) {
      if (!option.is_object() || !text(option, "id") || !text(option, "label")) return fail(shape);
      choice.options.push_back({*text(option, "id"), *text(option, "label")});
      // With options "a4" and "letter", a selected value of "letter" turns this true on the second
      // pass and it stays true; "a5" leaves it false and the call is refused. Ids are compared,
      // not labels.
      selected_offered = selected_offered || choice.options.back().id == *selected;
    }
    if (!selected_offered) {
      return fail(invalid("save", "the selected option of " + *id + " is not one of its options"));
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

// Keeps no state between calls apart from the environment.
class DialogService final : public Service {
 public:
  explicit DialogService(const HostEnvironment& env) : env_(env) {}
  std::string_view name() const override { return "dialog"; }

  // The reply is moved into the chosen handler, which then has to answer on every path, errors
  // included. An unknown operation is answered here.
  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "open") return open(args, std::move(reply));
    if (op == "save") return save(args, std::move(reply));
    if (op == "message") return message(args, std::move(reply));
    reply(fail("unknown operation: dialog." + std::string(op)));
  }

 private:
  void open(const Json& args, Reply reply) {
    auto title = optional_text("open", args, "title");
    if (!title) return reply(fail(title.error()));
    auto filters = filters_of("open", args);
    if (!filters) return reply(fail(filters.error()));
    env_.dialogs->open({std::move(title.value()), std::move(filters.value())},
                       granting_answer(std::move(reply)));
  }

  // The fields are checked in order, title, defaultPath, filters, choices, and the first bad one
  // decides the error the page sees.
  void save(const Json& args, Reply reply) {
    auto title = optional_text("save", args, "title");
    if (!title) return reply(fail(title.error()));
    auto proposed = optional_text("save", args, "defaultPath");
    if (!proposed) return reply(fail(proposed.error()));
    auto filters = filters_of("save", args);
    if (!filters) return reply(fail(filters.error()));
    auto choices = choices_of(args);
    if (!choices) return reply(fail(choices.error()));
    // Taken before the choices are moved into the request, because the callback needs it later to
    // pick the form of the answer. An empty choices list counts the same as none.
    const bool with_choices = !choices.value().empty();
    // The callback captures the granted set and the reply rather than this, so answering does not
    // go through the service object.
    env_.dialogs->save({std::move(title.value()), std::move(proposed.value()),
                        std::move(filters.value()), std::move(choices.value())},
                       [granted = env_.granted, reply = std::move(reply),
                        with_choices](std::optional<SavedFile> saved) {
                         if (!saved) return reply(Json(nullptr));
                         // Granting comes before both forms of the reply, so it holds with and
                         // without choices.
                         granted->grant(saved->path);
                         // A plain path for a plain dialog, as the page has always read it.
                         if (!with_choices) return reply(Json(saved->path));
                         // For example {"path": "/home/u/a.pdf", "choices": {"paper": "a4"}}, with
                         // the chosen option's id under each choice's id.
                         reply(Json{{"path", saved->path}, {"choices", saved->choices}});
                       });
  }

  void message(const Json& args, Reply reply) {
    auto title = optional_text("message", args, "title");
    if (!title) return reply(fail(title.error()));
    auto text = optional_text("message", args, "message");
    if (!text) return reply(fail(text.error()));
    // Closing the message answers null, which only says that the dialog is done. Title and message
    // may both be empty.
    env_.dialogs->message({std::move(title.value()), std::move(text.value())},
                          [reply = std::move(reply)] { reply(Json(nullptr)); });
  }

  // The path is granted before the page hears of it, so that a read issued
  // right after the answer cannot be refused.
  DialogAnswer granting_answer(Reply reply) {
    return [granted = env_.granted, reply = std::move(reply)](std::optional<std::string> path) {
      if (!path) return reply(Json(nullptr));
      granted->grant(*path);
      reply(Json(*path));
    };
  }

  HostEnvironment env_;  // a copy: the environment the host passes in does not outlive set-up
};

}  // namespace

std::unique_ptr<Service> make_dialog_service(HostEnvironment& env) {
  return std::make_unique<DialogService>(env);
}

}  // namespace kest
