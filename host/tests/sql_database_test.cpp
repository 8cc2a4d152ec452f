// The database settings, the binding rules and the type round trips against the real SQLite.
#include "services/sql_database.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace kest {
namespace {

using test::TempDir;

// select() returns its rows as JSON text, which is parsed here for comparison. A failing query is
// reported with its text and yields a null value, so the calling test goes on and its own
// comparison fails too.
Json rows_of(SqlDatabase& db, std::string_view query, const Json& values = Json::array()) {
  auto rows = db.select(query, values);
  EXPECT_TRUE(rows.ok()) << query << ": " << rows.error();
  return rows ? Json::parse(rows.value().text) : Json();
}

// Returns null unless there is exactly one row, so neither an empty result nor extra rows can pass
// for the expected one.
Json single(SqlDatabase& db, std::string_view query, const Json& values = Json::array()) {
  Json rows = rows_of(db, query, values);
  return rows.size() == 1 ? rows[0] : Json();
}

class SqlDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Neither "nested" nor "config" exists yet, so every test that uses this fixture also relies
    // on open() creating the missing folders.
    auto opened = SqlDatabase::open(dir / "nested/config/kest.db");
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use db
    // without checking it.
    ASSERT_TRUE(opened.ok()) << opened.error();
    db.emplace(std::move(opened.value()));
  }
  // Declared before db so that the connection closes before the folder is deleted.
  TempDir dir;
  std::optional<SqlDatabase> db;
};

TEST_F(SqlDatabaseTest, ANewFileIsCreatedInWalModeWithTheConnectionSettings) {
  EXPECT_TRUE(std::filesystem::exists(dir / "nested/config/kest.db"));
  EXPECT_EQ(single(*db, "PRAGMA journal_mode"), Json({{"journal_mode", "wal"}}));
  // Foreign keys, synchronous and the busy timeout belong to a connection and are not stored in
  // the file, so they have to be read through the connection that open() set up.
  EXPECT_EQ(single(*db, "PRAGMA foreign_keys"), Json({{"foreign_keys", 1}}));
  EXPECT_EQ(single(*db, "PRAGMA synchronous"), Json({{"synchronous", 2}}));  // FULL
  EXPECT_EQ(single(*db, "PRAGMA busy_timeout"), Json({{"timeout", 5000}}));
}

TEST_F(SqlDatabaseTest, AnExistingDatabaseKeepsItsJournalMode) {
  // A database written by another program in rollback-journal mode.
  sqlite3* raw = nullptr;
  // SQLite writes nothing to a new file until the first change, so the table is what makes this an
  // existing database and not an empty file.
  ASSERT_EQ(sqlite3_open((dir / "older.db").c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  auto reopened = SqlDatabase::open(dir / "older.db");
  ASSERT_TRUE(reopened.ok()) << reopened.error();
  // The journal mode is left as found, while the settings of the connection itself still apply.
  EXPECT_EQ(single(reopened.value(), "PRAGMA journal_mode"), Json({{"journal_mode", "delete"}}));
  EXPECT_EQ(single(reopened.value(), "PRAGMA synchronous"), Json({{"synchronous", 2}}));
}

TEST_F(SqlDatabaseTest, OpeningFailsWithAReason) {
  // The file needs content that is not a database header: SQLite takes an empty file for a new,
  // empty database. It also reads the file only on first use, so open() has to touch the database
  // to notice this.
  test::write_text(dir / "not-a-db", std::string(4096, 'z'));
  EXPECT_EQ(SqlDatabase::open(dir / "not-a-db").error(), "file is not a database");
  // A regular file stands where a folder is needed, so creating the path below it fails in the
  // system and not in SQLite.
  test::write_text(dir / "plain-file", "");
  EXPECT_EQ(SqlDatabase::open(dir / "plain-file/sub/kest.db").error(),
            "cannot create the configuration folder " + (dir / "plain-file/sub").string() +
                ": Not a directory");
}

TEST_F(SqlDatabaseTest, AnnotationRowsRoundTripByTheirColumnTypes) {
  ASSERT_TRUE(db->execute("CREATE TABLE notes(id TEXT PRIMARY KEY, page INTEGER NOT NULL, "
                          "note TEXT NOT NULL DEFAULT '', rects TEXT, opacity REAL)",
                          Json::array())
                  .ok());
  // page 2 arrives as the float 2.0 and is stored as the integer 2 by the column's affinity.
  auto inserted =
      db->execute("INSERT INTO notes(id, page, note, rects, opacity) VALUES ($1, $2, $3, $4, $5)",
                  {"a1", 2, "ünïcode \"quoted\" </script>", nullptr, 1});
  ASSERT_TRUE(inserted.ok()) << inserted.error();
  // Leaves out note and rects, so the note must come back as the column's default, an empty
  // string, and not as null.
  ASSERT_TRUE(
      db->execute("INSERT INTO notes(id, page, opacity) VALUES ($1, $2, $3)", {"a2", 7, 0.92})
          .ok());

  // typeof(page) reports how SQLite stored the value, independently of how it is converted to
  // JSON.
  Json rows = rows_of(
      *db, "SELECT id, page, note, rects, opacity, typeof(page) AS t FROM notes ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (Json{{"id", "a1"},
                           {"page", 2},
                           {"note", "ünïcode \"quoted\" </script>"},
                           {"rects", nullptr},
                           {"opacity", 1.0},
                           {"t", "integer"}}));
  // The JSON comparison above treats 2 and 2.0 as equal, so the integer type needs a check of its
  // own.
  EXPECT_TRUE(rows[0]["page"].is_number_integer());
  EXPECT_EQ(rows[1]["note"], "");
  EXPECT_DOUBLE_EQ(rows[1]["opacity"].get<double>(), 0.92);
}

TEST_F(SqlDatabaseTest, ValuesBindByTheirNumberAsTextNullOrFloat) {
  // SQLite treats $1 and $2 as names and numbers them in order of appearance: here $2 gets index 1
  // and $1 index 2. Binding by that index would put "one" into second, so the number in the name
  // has to choose the value. ?3 and $3 are separate parameters to SQLite, yet both take the third
  // value.
  Json row =
      single(*db,
             "SELECT $2 AS second, $1 AS first, $1 AS again, ?3 AS third, typeof($3) AS kind, "
             "typeof($4) AS absent",
             {"one", "two", 3, nullptr});
  EXPECT_EQ(row, (Json{{"second", "two"},
                       {"first", "one"},
                       {"again", "one"},
                       {"third", 3.0},
                       {"kind", "real"},
                       {"absent", "null"}}));
  // Every number is a 64-bit float, integers beyond 2^53 included.
  EXPECT_EQ(single(*db, "SELECT $1 AS big", {9007199254740993.0})["big"], 9007199254740992.0);
  // Text keeps bytes SQLite would otherwise stop at.
  const std::string with_nul("a\0b", 3);
  // length() of a text stops at the first NUL, so the cast to BLOB is needed to count all 3 bytes.
  EXPECT_EQ(single(*db, "SELECT length(CAST($1 AS BLOB)) AS n, $1 AS s", {with_nul}),
            (Json{{"n", 3}, {"s", with_nul}}));
}

TEST_F(SqlDatabaseTest, SelectedValuesComeBackByTheirStoredType) {
  Json row =
      single(*db, "SELECT NULL AS n, 'text' AS t, 42 AS i, -7.25 AS r, x'00ff10' AS b, x'' AS e");
  // A blob becomes a list of byte values, x'00ff10' giving 0, 255, 16. An empty blob is an empty
  // list, which keeps it apart from NULL.
  EXPECT_EQ(row, (Json{{"n", nullptr},
                       {"t", "text"},
                       {"i", 42},
                       {"r", -7.25},
                       {"b", {0, 255, 16}},
                       {"e", Json::array()}}));
  // No rows give an empty list, not null, so callers can loop over the result without a check.
  EXPECT_EQ(rows_of(*db, "SELECT 1 AS x WHERE 0"), Json::array());
}

TEST_F(SqlDatabaseTest, ExecuteCountsChangedRowsAndRunsEveryStatement) {
  auto created = db->execute(
      "CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT); -- two at once\n"
      "INSERT INTO t(v) VALUES ($1), ($2);",
      {"x", "y"});
  ASSERT_TRUE(created.ok()) << created.error();
  // The values go to the statement that uses them, although CREATE TABLE comes first and takes
  // none. Two rows are inserted with ids 1 and 2, hence the last id 2.
  EXPECT_EQ(created.value(), (Json{{"rowsAffected", 2}, {"lastInsertId", 2}}));

  EXPECT_EQ(db->execute("UPDATE t SET v = $1 WHERE id > 100", {"z"}).value()["rowsAffected"], 0);
  EXPECT_EQ(db->execute("DELETE FROM t WHERE v = $1", {"x"}).value()["rowsAffected"], 1);
  // A statement that changes nothing does not inherit the count of the one before.
  EXPECT_EQ(db->execute("CREATE INDEX i ON t(v)", Json::array()).value()["rowsAffected"], 0);
  EXPECT_EQ(db->execute("PRAGMA table_info(t)", Json::array()).value()["rowsAffected"], 0);
  // Empty statements and comments around the real ones are harmless.
  EXPECT_EQ(rows_of(*db, " ;; SELECT count(*) AS n FROM t; -- done\n ;"),
            Json::array({{{"n", 1}}}));
}

TEST_F(SqlDatabaseTest, ErrorsAreSqliteMessagesOrNameTheBadValue) {
  // The second table refers to the first; the foreign key case below depends on the enforcement
  // that open() switches on.
  ASSERT_TRUE(
      db->execute("CREATE TABLE t(id TEXT PRIMARY KEY); CREATE TABLE c(p TEXT REFERENCES t(id))",
                  Json::array())
          .ok());
  ASSERT_TRUE(db->execute("INSERT INTO t VALUES ($1)", {"k"}).ok());
  struct Case {
    const char* query;
    Json values;
    std::string error;
  };
  // Values are checked even when the query does not use them: the object in second place is
  // refused although only $1 appears. Too few values is an error as well, so a forgotten one is
  // never silently bound as NULL.
  for (const Case& c : {
           Case{"SELEC 1", Json::array(), "near \"SELEC\": syntax error"},
           Case{"SELECT * FROM nope", Json::array(), "no such table: nope"},
           Case{"INSERT INTO t VALUES ($1)", {"k"}, "UNIQUE constraint failed: t.id"},
           Case{"INSERT INTO c VALUES ($1)", {"missing"}, "FOREIGN KEY constraint failed"},
           Case{"SELECT $2", {"only one"}, "no value for parameter $2: 1 given"},
           Case{"SELECT :name", {"x"}, "unsupported parameter :name: values bind to $1, $2, …"},
           Case{"SELECT $1",
                {true},
                "cannot bind $1: expected a string, a number or null, got boolean"},
           Case{"SELECT $1",
                {"a", Json::object()},
                "cannot bind $2: expected a string, a number or null, got object"},
           Case{"SELECT $1",
                {Json::array({1})},
                "cannot bind $1: expected a string, a number or null, got array"},
       }) {
    // The inserts go through select() too, so a writing statement reports its constraint errors
    // there just as a query would.
    auto result = db->select(c.query, c.values);
    ASSERT_FALSE(result.ok()) << c.query;
    EXPECT_EQ(result.error(), c.error) << c.query;
  }
  // The length of 22 counts the NUL and the text behind it. SQLite would stop reading at the NUL
  // and ignore the rest, so the query is refused as a whole.
  EXPECT_EQ(db->execute(std::string_view("SELECT 1;\0DROP TABLE t", 22), Json::array()).error(),
            "the query contains a NUL character");
  // Still the single row "k": the table was not dropped and the duplicate insert added nothing.
  EXPECT_EQ(rows_of(*db, "SELECT count(*) AS n FROM t"), Json::array({{{"n", 1}}}));
}

TEST_F(SqlDatabaseTest, StatementsThatReachPastTheDatabaseAreRefused) {
  ASSERT_TRUE(db->execute("CREATE TABLE t(x); INSERT INTO t VALUES (1)", Json::array()).ok());
  // Another program's database beside ours: ATTACH would read and change it.
  const auto other = dir / "other.db";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE secrets(v); INSERT INTO secrets VALUES ('s')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // Closed before the attempts below, so that no lock of this connection can be the reason they
  // fail.
  sqlite3_close(raw);

  // Several statements below would create this file if they ran; its absence is checked at the
  // end.
  const std::string elsewhere = (dir / "elsewhere.db").string();
  for (const std::string& query : std::vector<std::string>{
           "ATTACH DATABASE '" + other.string() + "' AS o",
           "ATTACH '" + elsewhere + "' AS e",
           "ATTACH ':memory:' AS m",
           "ATTACH 'file:" + elsewhere + "?mode=rwc' AS u",
           "DETACH DATABASE main",
           "VACUUM INTO '" + elsewhere + "'",
           "SELECT 1; VACUUM INTO '" + elsewhere + "'",
           "VACUUM",
           "PRAGMA writable_schema = ON",
           "PRAGMA writable_schema",
           "PRAGMA synchronous = OFF",
           "PRAGMA journal_mode = DELETE",
           "PRAGMA main.foreign_keys = OFF",
           "PRAGMA user_version = 3",
           "PRAGMA database_list",
           "PRAGMA temp_store_directory = '/tmp'",
           "SELECT * FROM pragma_database_list",
           "SELECT * FROM pragma_writable_schema",
       }) {
    // Both entry points are tried, since either one runs whatever statement it is given.
    EXPECT_EQ(db->execute(query, Json::array()).error(), "not authorized") << query;
    EXPECT_EQ(db->select(query, Json::array()).error(), "not authorized") << query;
  }
  // Defensive mode: even a schema write that slipped past would not corrupt the file.
  EXPECT_EQ(db->execute("UPDATE sqlite_schema SET sql = 'x'", Json::array()).error(),
            "table sqlite_master may not be modified");
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(rows_of(*db, "SELECT x FROM t"), Json::array({{{"x", 1}}}));
  EXPECT_EQ(rows_of(*db, "SELECT count(*) AS n FROM pragma_table_info('t')"),
            Json::array({{{"n", 1}}}));
}

TEST_F(SqlDatabaseTest, ExecuteManyStoresEveryRowOrNone) {
  ASSERT_TRUE(db->execute("CREATE TABLE t (id TEXT PRIMARY KEY, n REAL NOT NULL)", Json::array()));
  const char* insert = "INSERT INTO t (id, n) VALUES ($1, $2)";
  // Json::array is spelled out because a plain list of pairs that each begin with a string would
  // turn into an object, with "a" as a key, instead of a list of rows.
  auto stored = db->execute_many(insert, Json::array({{"a", 1}, {"b", 2.5}, {"c", 3}}));
  ASSERT_TRUE(stored.ok()) << stored.error();
  // The count is the sum over all rows, and unlike execute() there is no lastInsertId.
  EXPECT_EQ(stored.value(), Json({{"rowsAffected", 3}}));

  struct Case {
    const char* query;
    Json rows;
    std::string error;
  };
  // Where the rows are a list, the first one is valid, so a batch that stored rows before failing
  // would leave "d" behind. The failures come from different stages: SQLite's constraints, the
  // binding of a value, the shape of the rows and the query itself. The second statement in one
  // query would empty the table if it ran.
  for (const Case& c : {
           // The third row breaks a constraint: the two before it are taken back.
           Case{insert, Json::array({{"d", 4}, {"e", 5}, {"a", 6}}),
                "UNIQUE constraint failed: t.id"},
           Case{insert, Json::array({{"d", 4}, {"e", nullptr}}), "NOT NULL constraint failed: t.n"},
           Case{insert, Json::array({{"d", 4}, {"e", true}}),
                "cannot bind $2: expected a string, a number or null, got boolean"},
           Case{insert, Json::array({{"d", 4}, "e"}), "every row must be a list of values"},
           Case{insert, Json::object(), "rows must be a list"},
           Case{"INSERT INTO t (id, n) VALUES ($1, $2); DELETE FROM t", Json::array({{"d", 4}}),
                "execute many takes one statement"},
           Case{"  ", Json::array({{"d", 4}}), "the query holds no statement"},
       }) {
    EXPECT_EQ(db->execute_many(c.query, c.rows).error(), c.error) << c.query << " " << c.rows.dump();
  }
  // Exactly the three rows of the first batch: no "d" or "e" stayed, and the DELETE never ran.
  EXPECT_EQ(rows_of(*db, "SELECT id FROM t ORDER BY id"),
            Json::array({{{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}}));
  // A failed batch leaves no transaction open behind it.
  EXPECT_TRUE(db->execute_many(insert, Json::array({{"d", 4}})).ok());
  // Three rows plus the one just added; "d" was still free because each failed batch that had
  // inserted it was taken back.
  EXPECT_EQ(single(*db, "SELECT COUNT(*) AS n FROM t"), Json({{"n", 4}}));
}

// Every kind of statement the annotation store and the features' own tables issue.
TEST_F(SqlDatabaseTest, TheStoresOwnStatementsStillRun) {
  // The order matters. The tables come before the statements that use them, and the cleanup DELETE
  // runs before row "a" is inserted: that row takes the default type 'highlight' with no stroke or
  // rects, so the cleanup would remove it.
  for (const char* query : {
           "CREATE TABLE IF NOT EXISTS annotations (id TEXT PRIMARY KEY, filePath TEXT NOT NULL, "
           "page INTEGER NOT NULL, type TEXT NOT NULL DEFAULT 'highlight', note TEXT NOT NULL "
           "DEFAULT '', stroke TEXT, rects TEXT, createdAt TEXT NOT NULL)",
           "CREATE INDEX IF NOT EXISTS idx_annotations_file ON annotations(filePath)",
           "CREATE TABLE IF NOT EXISTS recent (path TEXT PRIMARY KEY, openedAt TEXT)",
           "UPDATE annotations SET type = 'highlight' WHERE type = 'paint'",
           "DELETE FROM annotations WHERE type = 'highlight' AND (stroke IS NULL OR stroke = '') "
           "AND (rects IS NULL OR rects = '')",
           "ALTER TABLE annotations ADD COLUMN opacity REAL",
           "INSERT OR REPLACE INTO annotations (id, filePath, page, createdAt) VALUES ('a', 'f', 1, "
           "'t')",
           "INSERT INTO recent VALUES ('f', 't') ON CONFLICT(path) DO UPDATE SET openedAt = 'u'",
           "DELETE FROM annotations WHERE id = 'none'",
       }) {
    auto ran = db->execute(query, Json::array());
    EXPECT_TRUE(ran.ok()) << query << ": " << ran.error();
  }
  Json columns = rows_of(*db, "PRAGMA table_info(annotations)");
  // Eight columns from CREATE TABLE plus the added opacity, which SQLite appends at the end.
  ASSERT_EQ(columns.size(), 9u);
  EXPECT_EQ(columns.back()["name"], "opacity");
  // The last DELETE names an id that does not exist, so row "a" is still there.
  EXPECT_EQ(rows_of(*db, "SELECT id, page FROM annotations WHERE filePath = $1", {"f"}),
            Json::array({{{"id", "a"}, {"page", 1}}}));
  // Asking for the journal mode stays allowed although changing it is refused, and none of the
  // statements above altered it.
  EXPECT_EQ(single(*db, "PRAGMA journal_mode"), Json({{"journal_mode", "wal"}}));
}

}  // namespace
}  // namespace kest
