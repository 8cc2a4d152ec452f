// Every malformed message from the page gets an error text; nothing throws past the bridge.
#include "bridge/request.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge/dispatcher.h"
#include "tests/service_call.h"

namespace kest {
namespace {

TEST(DecodeRequest, MalformedMessagesGetAnErrorText) {
  struct Case {
    std::string text;
    const char* error;
  };
  // The checks run in a fixed order: JSON, object, service, op, args. That is why "{}", which
  // lacks both names, is reported for its service.
  for (const Case& c : {
           Case{"", "malformed message: not JSON"},
           Case{"{\"service\":", "malformed message: not JSON"},
           Case{"[1,2]", "malformed message: expected an object"},
           Case{"\"fs\"", "malformed message: expected an object"},
           Case{"{}", "malformed message: service must be a string"},
           Case{R"({"service":1,"op":"read"})", "malformed message: service must be a string"},
           Case{R"({"service":"fs"})", "malformed message: op must be a string"},
           Case{R"({"service":"fs","op":["read"]})", "malformed message: op must be a string"},
           Case{R"({"service":"fs","op":"read","args":[]})",
                "malformed message: args must be an object"},
           Case{R"({"service":"fs","op":"read","args":"x"})",
                "malformed message: args must be an object"},
       }) {
    auto request = decode_request(c.text);
    ASSERT_FALSE(request.ok()) << c.text;
    EXPECT_EQ(request.error(), c.error) << c.text;
  }
}

TEST(DecodeRequest, ArgsDefaultToAnEmptyObject) {
  // A missing args and an explicit null mean the same, so services can read an object without
  // testing for null.
  for (const char* text :
       {R"({"service":"sql","op":"close"})", R"({"service":"sql","op":"close","args":null})"}) {
    auto request = decode_request(text);
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request.value().args, Json::object());
  }
}

TEST(DecodeRequest, HugeMessagesAreRefusedBeforeParsingAndLargeOnesPass) {
  // One mebibyte of text has to fit under the limit together with the JSON around it.
  const std::string large_string(1024 * 1024, 'x');
  auto large = decode_request(
      Json{{"service", "sql"}, {"op", "select"}, {"args", {{"query", large_string}}}}.dump());
  ASSERT_TRUE(large.ok());
  EXPECT_EQ(large.value().args["query"], large_string);

  // One byte over the limit, and only spaces. Parsing it would give "not JSON", so the size error
  // shows that the length is checked first.
  std::string huge(kMaxRequestBytes + 1, ' ');
  EXPECT_EQ(decode_request(huge).error(), "message too large");
}

TEST(DecodeRequest, DeepNestingIsRefusedBeforeItCanExhaustTheStack) {
  // 100,000 levels once overflowed the host's stack while parsing.
  const auto nested = [](std::size_t depth) {
    // The two objects around the arrays count as levels too: a depth of 200 makes 202, below the
    // limit of 256. A depth of 100,000 is only about 200 KB, less than the large message accepted
    // above, so the nesting check has to catch it and not the size check.
    return R"({"service":"sql","op":"select","args":{"values":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}}";
  };
  EXPECT_TRUE(decode_request(nested(200)).ok());
  EXPECT_EQ(decode_request(nested(100000)).error(), "malformed message: nested deeper than 256 levels");
}

// Records what reaches it; throws on "explode", as a faulty service might.
class RecordingService final : public Service {
 public:
  // Answers to "fs" because the dispatcher lets only known service and operation pairs through; an
  // invented name would be refused before reaching it.
  std::string_view name() const override { return "fs"; }
  void call(std::string_view op, const Json& args, Reply reply) override {
    // Throws before reply is called, so the dispatcher has to produce the answer itself.
    if (op == "write") throw std::runtime_error("disk on fire");
    reply(Json{{"op", op}, {"args", args}});
  }
};

class DispatcherTest : public ::testing::Test {
 protected:
  // Only "fs" is registered, which leaves "sql" as a permitted service that is not available.
  void SetUp() override { dispatcher.add(std::make_unique<RecordingService>()); }
  // Sends one message and returns its answer. The callback refers to local variables, so this
  // suits only services that reply before handle() returns, as RecordingService does.
  Result<Json> handle(std::string_view text) {
    std::optional<Result<Json>> got;
    int replies = 0;
    dispatcher.handle(text, [&](Result<Answer> result) {
      ++replies;
      got.emplace(test::value_of(std::move(result)));
    });
    // A second reply would overwrite the first in got, so the count is what reveals it; with no
    // reply at all the caller gets the "no reply" error.
    EXPECT_EQ(replies, 1) << text;
    return got.value_or(Result<Json>(fail("no reply")));
  }
  Dispatcher dispatcher;
};

TEST_F(DispatcherTest, RoutesPermittedCallsWithTheirArguments) {
  auto result = handle(R"({"service":"fs","op":"read","args":{"path":"/a","transfer":"t"}})");
  ASSERT_TRUE(result.ok()) << result.error();
  // The service echoes what it received, so equality shows that the operation and all arguments
  // arrive unchanged.
  EXPECT_EQ(result.value(), (Json{{"op", "read"}, {"args", {{"path", "/a"}, {"transfer", "t"}}}}));
}

TEST_F(DispatcherTest, EveryRefusalIsAnErrorText) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Permission is checked before the service is looked up: "shell" is not registered either, yet
  // it is reported as not permitted. Only sql.load, which is permitted, gets as far as the missing
  // service.
  for (const Case& c : {
           Case{"not json", "malformed message: not JSON"},
           Case{R"({"service":"shell","op":"exec"})", "not permitted: shell.exec"},
           Case{R"({"service":"fs","op":"remove"})", "not permitted: fs.remove"},
           Case{R"({"service":"","op":""})", "not permitted: ."},
           Case{R"({"service":"sql","op":"load"})", "service not available: sql"},
       }) {
    EXPECT_EQ(handle(c.text).error(), c.error) << c.text;
  }
}

TEST_F(DispatcherTest, AServiceThatThrowsStillGetsItsCallAnswered) {
  // The answer joins the service, the operation and the exception's own text, and handle() also
  // checks that it comes exactly once.
  EXPECT_EQ(handle(R"({"service":"fs","op":"write"})").error(), "fs.write failed: disk on fire");
}

}  // namespace
}  // namespace kest
