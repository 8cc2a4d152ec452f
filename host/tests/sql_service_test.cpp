// sql.load/execute/select/close as the page calls them: handles, order, error texts.
#include "services/sql_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/fake_bulk_channel.h"
#include "tests/fake_dialog_provider.h"
#include "tests/service_call.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::call;
using test::error_of;
using test::PendingCall;

// Sends sql operations to the service as Json arguments and compares the whole answer or error
// text. Each test has a fresh folder and its own service, whose databases lie in a configuration
// folder below it. A handle works only between a load and a close, so most tests start with a
// load, and execute and select then name the same database by default. The helpers return the
// result unasserted, which lets a test expect a failure, while the order test holds many calls
// open at once.
class SqlServiceTest : public ::testing::Test {
 protected:
  // The url doubles as the handle: what is loaded here is what execute and select pass as db when
  // a test names none.
  Result<Json> load(const std::string& url = "sqlite:kest.db") {
    return call(*service, "load", {{"url", url}});
  }
  Result<Json> execute(const std::string& query, const Json& values = Json::array(),
                       const std::string& db = "sqlite:kest.db") {
    return call(*service, "execute", {{"db", db}, {"query", query}, {"values", values}});
  }
  Result<Json> select(const std::string& query, const Json& values = Json::array(),
                      const std::string& db = "sqlite:kest.db") {
    return call(*service, "select", {{"db", db}, {"query", query}, {"values", values}});
  }

  // Members are built from the top down and destroyed in reverse, so the folder is there before
  // everything that uses it and is removed last.
  test::TempDir dir;
  std::filesystem::path config = dir.path() / "xdg-config/com.kest.app";
  GrantedPaths granted{config};
  test::FakeDialogProvider dialogs;
  test::FakeBulkChannel bulk;
  // Holds pointers to the three members above, which therefore have to be declared before it and
  // outlive the service made from it.
  HostEnvironment env{&granted, &dialogs, &bulk, config};
  std::unique_ptr<Service> service = make_sql_service(env);
};

TEST_F(SqlServiceTest, LoadCreatesTheDatabaseInTheConfigurationFolder) {
  auto handle = load();
  ASSERT_TRUE(handle.ok()) << handle.error();
  EXPECT_EQ(handle.value(), "sqlite:kest.db");
  // The part of the url after "sqlite:" is the file's name directly inside the configuration
  // folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(config / "kest.db"));
  // Loading again answers the same handle on the same connection.
  EXPECT_EQ(load().value(), "sqlite:kest.db");
}

TEST_F(SqlServiceTest, StatementsRoundTripThroughTheHandle) {
  ASSERT_TRUE(load().ok());
  ASSERT_TRUE(
      execute("CREATE TABLE annotations(id TEXT PRIMARY KEY, page INTEGER NOT NULL, note TEXT, "
              "opacity REAL)")
          .ok());
  // The list fills $1 to $4 in order, here with text, an integer, null and a fraction, so that the
  // select below shows each kind coming back unchanged.
  auto inserted = execute("INSERT OR REPLACE INTO annotations VALUES ($1, $2, $3, $4)",
                          {"u1", 3, nullptr, 0.5});
  ASSERT_TRUE(inserted.ok()) << inserted.error();
  EXPECT_EQ(inserted.value()["rowsAffected"], 1);
  auto rows = select("SELECT * FROM annotations WHERE page = $1", {3});
  ASSERT_TRUE(rows.ok()) << rows.error();
  EXPECT_EQ(rows.value(),
            Json::array({{{"id", "u1"}, {"page", 3}, {"note", nullptr}, {"opacity", 0.5}}}));
}

TEST_F(SqlServiceTest, CallsIssuedOneAfterAnotherApplyAndAnswerInThatOrder) {
  ASSERT_TRUE(load().ok());
  ASSERT_TRUE(execute("CREATE TABLE log(n INTEGER)").ok());
  std::vector<std::unique_ptr<PendingCall>> calls;
  // The calls are issued without waiting for their answers, so many can be outstanding together;
  // waiting in this loop would hide a service that reorders them.
  for (int n = 0; n < 100; ++n) {
    calls.push_back(std::make_unique<PendingCall>(
        *service, "execute",
        Json{{"db", "sqlite:kest.db"}, {"query", "INSERT INTO log VALUES ($1)"}, {"values", {n}}}));
    // The inserts of 0 to 49 take the places 0 to 49 in calls, so this select lands at index 50
    // and must count 50 rows, although 50 more inserts follow it.
    if (n == 49) {
      calls.push_back(std::make_unique<PendingCall>(
          *service, "select",
          Json{{"db", "sqlite:kest.db"}, {"query", "SELECT count(*) AS c FROM log"}}));
    }
  }
  std::vector<Json> answers;
  // Answers are collected in the order of issue, which keeps their indexes equal to those in
  // calls.
  for (auto& pending : calls) {
    auto result = pending->wait();
    ASSERT_TRUE(result.ok()) << result.error();
    answers.push_back(result.value());
  }
  EXPECT_EQ(answers[50], Json::array({{{"c", 50}}}))
      << "the select saw exactly the inserts issued before it";
  // Without an ORDER BY this relies on SQLite scanning the table by rowid, that is in the order of
  // insertion. The comparison gives 1 when the joined text is "0,1,2" and so on up to 99.
  EXPECT_EQ(select("SELECT group_concat(n) = $1 AS in_order FROM log", {[] {
                     std::string all;
                     for (int n = 0; n < 100; ++n) all += (n ? "," : "") + std::to_string(n);
                     return all;
                   }()})
                .value(),
            Json::array({{{"in_order", 1}}}));
}

TEST_F(SqlServiceTest, HandlesMustBeLoadedAndCloseEndsThem) {
  EXPECT_EQ(error_of(execute("SELECT 1")), "database sqlite:kest.db not loaded");
  EXPECT_EQ(error_of(call(*service, "close", {{"db", "sqlite:kest.db"}})),
            "database sqlite:kest.db not loaded");
  ASSERT_TRUE(load().ok());
  ASSERT_TRUE(execute("CREATE TABLE kept(x)").ok());
  // One loaded database does not open the way to another: the handle is looked up by its full
  // text.
  EXPECT_EQ(error_of(select("SELECT 1", {}, "sqlite:other.db")),
            "database sqlite:other.db not loaded");

  auto closed = call(*service, "close", {{"db", "sqlite:kest.db"}});
  ASSERT_TRUE(closed.ok()) << closed.error();
  EXPECT_TRUE(closed.value().is_null());
  EXPECT_EQ(error_of(select("SELECT 1")), "database sqlite:kest.db not loaded");

  // Closing ends the handle but keeps the file, so a new load finds the table made before the
  // close.
  ASSERT_TRUE(load().ok());
  EXPECT_EQ(select("SELECT name FROM sqlite_master").value(), Json::array({{{"name", "kept"}}}));
}

TEST_F(SqlServiceTest, ALoadThatFailedCanBeRetried) {
  // The parent is made by hand because writing a file creates no folders. A plain file in the
  // configuration folder's place then makes its creation fail with "Not a directory".
  std::filesystem::create_directories(config.parent_path());
  test::write_text(config, "a file where the folder should be");
  auto failed = load();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(),
            "cannot create the configuration folder " + config.string() + ": Not a directory");
  // The failed load must leave no handle behind, not even an unusable one.
  EXPECT_EQ(error_of(select("SELECT 1")), "database sqlite:kest.db not loaded");

  // With the obstacle gone the same service loads the same url, so the earlier failure was not
  // kept as its answer.
  std::filesystem::remove(config);
  EXPECT_TRUE(load().ok());
}

TEST_F(SqlServiceTest, SqliteErrorsAndMalformedCallsGetErrorTexts) {
  ASSERT_TRUE(load().ok());
  // SQLite's message reaches the page as it is, without a prefix.
  EXPECT_EQ(error_of(execute("SELEC 1")), "near \"SELEC\": syntax error");
  struct Case {
    const char* op;
    Json args;
    std::string error;
  };
  // The database is loaded at this point, so the cases that name it fail for the reason under test
  // and not for a missing handle. The two executeMany cases differ in kind: a list is not a string
  // at all, while "[[1]" is a string that does not parse.
  for (const Case& c : {
           Case{"load", Json::object(), "invalid arguments for sql.load: url must be a string"},
           Case{"load", {{"url", 5}}, "invalid arguments for sql.load: url must be a string"},
           Case{"load",
                {{"url", "mysql://localhost/kest"}},
                "invalid connection url: mysql://localhost/kest"},
           Case{"load",
                {{"url", "sqlite:../escape.db"}},
                "invalid database name in connection url: sqlite:../escape.db"},
           Case{"execute",
                {{"query", "SELECT 1"}},
                "invalid arguments for sql.execute: db must be a string"},
           Case{"execute",
                {{"db", "sqlite:kest.db"}},
                "invalid arguments for sql.execute: query must be a string"},
           Case{"select",
                {{"db", "sqlite:kest.db"}, {"query", "SELECT $1"}, {"values", "x"}},
                "invalid arguments for sql.select: values must be a list"},
           Case{"select",
                {{"db", "sqlite:kest.db"}, {"query", "SELECT $1"}, {"values", {false}}},
                "cannot bind $1: expected a string, a number or null, got boolean"},
           Case{"close",
                {{"db", Json::array()}},
                "invalid arguments for sql.close: db must be a string"},
           Case{"executeMany",
                {{"db", "sqlite:kest.db"}, {"query", "SELECT 1"}, {"rows", Json::array()}},
                "invalid arguments for sql.executeMany: rows must be a string"},
           Case{"executeMany",
                {{"db", "sqlite:kest.db"}, {"query", "SELECT 1"}, {"rows", "[[1]"}},
                "invalid arguments for sql.executeMany: rows must be JSON text"},
           Case{"migrate", Json::object(), "unknown operation: sql.migrate"},
       }) {
    EXPECT_EQ(error_of(call(*service, c.op, c.args)), c.error) << c.op << " " << c.args.dump();
  }
  // From the configuration folder, ../escape.db would be this path: the refused load must not have
  // created it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "xdg-config/escape.db"));
  // Many rows as JSON text, one transaction.
  ASSERT_TRUE(execute("CREATE TABLE many (x)").ok());
  // Each inner list holds the values of one run of the query, so three lists insert three rows and
  // the counts add up to 3.
  EXPECT_EQ(call(*service, "executeMany",
                 {{"db", "sqlite:kest.db"}, {"query", "INSERT INTO many VALUES ($1)"}, {"rows", "[[1],[\"two\"],[null]]"}})
                .value(),
            Json({{"rowsAffected", 3}}));
  // Missing values mean none.
  EXPECT_EQ(
      call(*service, "select", {{"db", "sqlite:kest.db"}, {"query", "SELECT 1 AS one"}}).value(),
      Json::array({{{"one", 1}}}));
}

}  // namespace
}  // namespace kest
