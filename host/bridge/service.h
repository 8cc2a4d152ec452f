// A host service as the bridge sees it: named operations on JSON arguments.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/json.h"
#include "core/json_text.h"
#include "core/result.h"

namespace kest {

// What a call answers: a Json value, or JSON already written out as text (a large answer that was
// never built as a Json).
class Answer {
 public:
  Answer(Json value) : content_(std::move(value)) {}
  Answer(JsonText text) : content_(std::move(text)) {}

  // The JSON text the page receives.
  std::string text() && {
    if (auto* written = std::get_if<JsonText>(&content_)) return std::move(written->text);
    return std::get<Json>(content_).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // The answer as a value, for the host's own checks: written text is read back.
  Json value() && {
    if (auto* written = std::get_if<JsonText>(&content_)) return Json::parse(written->text);
    return std::move(std::get<Json>(content_));
  }

 private:
  std::variant<Json, JsonText> content_;
};

// Completes one call from the page. Must be called exactly once, on the main thread.
class Reply {
 public:
  template <typename Receiver,
            typename = std::enable_if_t<std::is_invocable_v<Receiver&, Result<Answer>>>>
  Reply(Receiver receiver) : receiver_(std::move(receiver)) {}

  void operator()(Result<Json> result) const { forward(std::move(result)); }
  void operator()(Result<JsonText> result) const { forward(std::move(result)); }
  void operator()(Error error) const { receiver_(std::move(error)); }

 private:
  template <typename T>
  void forward(Result<T> result) const {
    if (!result) return receiver_(fail(result.error()));
    receiver_(Answer(std::move(result.value())));
  }

  std::function<void(Result<Answer>)> receiver_;
};

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;
  // Called on the main thread. Blocking work goes to the task pool; the reply
  // comes back through post_to_main.
  virtual void call(std::string_view op, const Json& args, Reply reply) = 0;
};

}  // namespace kest
