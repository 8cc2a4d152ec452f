// Dialog requests as the person at the screen sees them, and the grant of every chosen path.
#include "services/dialog_service.h"

#include <gtest/gtest.h>

#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::call;
using test::error_of;

// Drives the dialog service through its JSON operations against a scripted person. A test queues
// answers in the fake provider, calls an operation, then checks the JSON reply, the request the
// provider recorded and the resulting grant in GrantedPaths. Answers must be queued before the
// call that takes them, because the fake treats an empty queue as a cancel.
class DialogServiceTest : public ::testing::Test {
 protected:
  std::string at(const std::string& name) const { return (dir / name).string(); }

  // Declared first because granted and env build their paths from it.
  test::TempDir dir;
  GrantedPaths granted{dir.path() / "config"};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  // Holds the addresses of the members above. The service made from it comes last, so it is
  // destroyed before anything it may point to.
  HostEnvironment env{&granted, &dialogs, &bulk, dir.path() / "config"};
  std::unique_ptr<Service> service = make_dialog_service(env);
};

// The inner braces hold pairs that start with a string, which become an object. Json::array keeps
// the whole a list with that one filter in it.
const Json kDocuments =
    Json::array({{{"name", "Documents"}, {"extensions", {"pdf", "png", "jpg"}}}});

TEST_F(DialogServiceTest, OpenPassesTitleAndFiltersAndGrantsTheChosenFile) {
  test::write_text(dir / "paper.pdf", "%PDF");
  dialogs.answers.push_back(at("paper.pdf"));
  auto result = call(*service, "open", {{"title", "Open a document"}, {"filters", kDocuments}});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), at("paper.pdf"));
  ASSERT_EQ(dialogs.opens.size(), 1u);
  EXPECT_EQ(dialogs.opens[0].title, "Open a document");
  ASSERT_EQ(dialogs.opens[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.opens[0].filters[0].name, "Documents");
  EXPECT_EQ(dialogs.opens[0].filters[0].extensions,
            (std::vector<std::string>{"pdf", "png", "jpg"}));
  // The test never grants this path itself, so a passing check shows that the dialog's answer did.
  EXPECT_TRUE(granted.check(at("paper.pdf")).ok());
}

TEST_F(DialogServiceTest, SaveProposesTheNameAndGrantsTheNewPath) {
  // No such file is written here: a save target has to be granted before it exists.
  dialogs.answers.push_back(at("paper-annotated.pdf"));
  auto result = call(*service, "save",
                     {{"defaultPath", "paper-annotated.pdf"},
                      {"filters", {{{"name", "PDF"}, {"extensions", {"pdf"}}}}}});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), at("paper-annotated.pdf"));
  ASSERT_EQ(dialogs.saves.size(), 1u);
  EXPECT_EQ(dialogs.saves[0].proposed_name, "paper-annotated.pdf");
  // The call gave no title, which reaches the provider as an empty string and is not an error.
  EXPECT_EQ(dialogs.saves[0].title, "");
  EXPECT_EQ(dialogs.saves[0].filters[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_TRUE(granted.check(at("paper-annotated.pdf")).ok());
}

// "selected" names an option by its id, not by its label, and so do the answers.
const Json kMarksChoice = R"([{"id": "marks", "label": "Marks", "selected": "painted",
    "options": [{"id": "painted", "label": "Marks drawn into the pages"},
                {"id": "annotations", "label": "Marks as annotations"}]}])"_json;

TEST_F(DialogServiceTest, SaveOffersChoicesAndAnswersThePathWithTheOptionsChosen) {
  struct Case {
    std::optional<DialogChoices> picked;
    std::string chosen;
  };
  // Without a pick the fake keeps the request's own selection, "painted". With a pick it overrides
  // that entry, so the second round must answer "annotations".
  for (const Case& c : {Case{std::nullopt, "painted"}, Case{DialogChoices{{"marks", "annotations"}},
                                                            "annotations"}}) {
    dialogs.answers.push_back(at("paper-annotated.pdf"));
    if (c.picked) dialogs.picks.push_back(*c.picked);
    auto result = call(*service, "save",
                       {{"defaultPath", "paper-annotated.pdf"}, {"choices", kMarksChoice}});
    ASSERT_TRUE(result.ok()) << result.error();
    // A save that offers choices answers an object with the path and the chosen option ids, where
    // a save without them answers the bare path string.
    EXPECT_EQ(result.value(),
              Json({{"path", at("paper-annotated.pdf")}, {"choices", {{"marks", c.chosen}}}}));
    // The fixture lives through both rounds and the fake keeps every request, so the latest one is
    // at the back.
    const SaveDialogRequest& shown = dialogs.saves.back();
    ASSERT_EQ(shown.choices.size(), 1u);
    EXPECT_EQ(shown.choices[0].label, "Marks");
    EXPECT_EQ(shown.choices[0].selected, "painted");
    ASSERT_EQ(shown.choices[0].options.size(), 2u);
    EXPECT_EQ(shown.choices[0].options[1].label, "Marks as annotations");
  }
  EXPECT_TRUE(granted.check(at("paper-annotated.pdf")).ok());

  // Both earlier answers have been taken by now, so this cancel is next in the queue. It must give
  // plain null, not an object with an empty path.
  dialogs.answers.push_back(std::nullopt);
  auto cancelled = call(*service, "save", {{"defaultPath", "a.pdf"}, {"choices", kMarksChoice}});
  ASSERT_TRUE(cancelled.ok());
  EXPECT_TRUE(cancelled.value().is_null());
}

TEST_F(DialogServiceTest, CancelAnswersNullAndGrantsNothing) {
  // The file exists, so the refusal at the end comes from the missing grant and not from a missing
  // file.
  test::write_text(dir / "paper.pdf", "%PDF");
  dialogs.answers.push_back(std::nullopt);
  auto result = call(*service, "open", {{"filters", kDocuments}});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result.value().is_null());
  EXPECT_FALSE(granted.check(at("paper.pdf")).ok());
}

TEST_F(DialogServiceTest, MessageShowsTitleAndTextThenAnswersNull) {
  auto result = call(*service, "message", {{"title", "Kest"}, {"message", "Saved."}});
  ASSERT_TRUE(result.ok()) << result.error();
  // A message has no result to report; null just tells the page that the dialog is done.
  EXPECT_TRUE(result.value().is_null());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Kest");
  EXPECT_EQ(dialogs.messages[0].message, "Saved.");
}

TEST_F(DialogServiceTest, MalformedCallsGetAnErrorTextAndShowNoDialog) {
  const std::string shape = "filters must be a list of {name, extensions}";
  struct Case {
    const char* op;
    Json args;
    std::string error;
  };
  // The rows break one argument at a time: a wrong outer type, a missing name, an extension that
  // is a number, a filter that is no object. An empty options list is reported as a wrong shape,
  // even though its selection "a" matches no option either. With the shape right, "stamps" against
  // the single option "painted" gets the error that names the choice, marks.
  for (const Case& c : {
           Case{"open", {{"filters", "pdf"}}, "invalid arguments for dialog.open: " + shape},
           Case{"open",
                {{"filters", {{{"extensions", {"pdf"}}}}}},
                "invalid arguments for dialog.open: " + shape},
           Case{"open",
                {{"filters", {{{"name", "PDF"}, {"extensions", {1}}}}}},
                "invalid arguments for dialog.open: " + shape},
           Case{"open", {{"filters", {"PDF"}}}, "invalid arguments for dialog.open: " + shape},
           Case{
               "open", {{"title", 3}}, "invalid arguments for dialog.open: title must be a string"},
           Case{"save",
                {{"defaultPath", true}},
                "invalid arguments for dialog.save: defaultPath must be a string"},
           Case{"save",
                {{"choices", "marks"}},
                "invalid arguments for dialog.save: choices must be a list of "
                "{id, label, options: [{id, label}], selected}"},
           Case{"save",
                {{"choices", {{{"id", "marks"}, {"label", "Marks"}, {"selected", "a"},
                               {"options", Json::array()}}}}},
                "invalid arguments for dialog.save: choices must be a list of "
                "{id, label, options: [{id, label}], selected}"},
           Case{"save",
                {{"choices", {{{"id", "marks"}, {"label", "Marks"}, {"selected", "stamps"},
                               {"options", {{{"id", "painted"}, {"label", "Painted"}}}}}}}},
                "invalid arguments for dialog.save: the selected option of marks is not one of "
                "its options"},
           Case{"message",
                {{"title", "t"}, {"message", {1, 2}}},
                "invalid arguments for dialog.message: message must be a string"},
           Case{"pick", Json::object(), "unknown operation: dialog.pick"},
       }) {
    EXPECT_EQ(error_of(call(*service, c.op, c.args)), c.error) << c.op << " " << c.args.dump();
  }
  // The fake records a request before it answers, so three empty lists prove that each call was
  // turned down before the provider was asked.
  EXPECT_TRUE(dialogs.opens.empty() && dialogs.saves.empty() && dialogs.messages.empty());
}

}  // namespace
}  // namespace kest
