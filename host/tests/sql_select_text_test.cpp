// A select's rows are written as text while the statement steps: the text must be what dumping
// the same rows built as Json gives, for every kind of value and column name.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "services/sql_database.h"
#include "tests/temp_dir.h"

namespace kest {
namespace {

using Row = std::vector<std::pair<std::string, Json>>;

// The rows as a Json list, each column assigned into its row object in column order.
std::string dumped(const std::vector<Row>& rows) {
  Json list = Json::array();
  for (const Row& columns : rows) {
    Json row = Json::object();
    // Assigning by key makes a repeated name overwrite its earlier value in place: the columns
    // a=1, b=2, a=3 end as a=3 and b=2, not as three entries.
    for (const auto& [name, value] : columns) row[name] = value;
    list.push_back(std::move(row));
  }
  // An indent of -1 gives one line without added spaces. The replace handler puts U+FFFD where
  // bytes are not valid UTF-8; the default handler would throw on a case such as x'61ff62c0af'.
  return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class SqlSelectTextTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use db without
  // checking that it is engaged.
  void SetUp() override {
    auto opened = SqlDatabase::open(dir / "kest.db");
    ASSERT_TRUE(opened.ok()) << opened.error();
    db.emplace(std::move(opened.value()));
  }
  // A failed select is reported and then gives "", which no expected text equals, as even a list
  // without rows is "[]".
  std::string selected(std::string_view query, const Json& values = Json::array()) {
    auto rows = db->select(query, values);
    EXPECT_TRUE(rows.ok()) << query << ": " << rows.error();
    return rows ? rows.value().text : "";
  }
  // Declared before db and so destroyed after it: the connection is gone before its folder is
  // removed.
  test::TempDir dir;
  std::optional<SqlDatabase> db;
};

TEST_F(SqlSelectTextTest, EveryKindOfValueIsWrittenAsDumpWritesIt) {
  struct Case {
    const char* expression;
    Json values;
    Json value;
  };
  // Takes a std::string so that a length can be given: as a plain literal, "a\0b" would end at its
  // zero byte.
  const auto text = [](std::string bytes) { return Json(std::move(bytes)); };
  for (const Case& c : {
           // Each case is an SQL expression, the values bound to it and the value expected back.
           // Json has no infinity, so 1e999 must come out as null, and a whole REAL keeps its
           // fraction: 2 becomes 2.0. A blob is a list of byte numbers, x'00ff10' giving
           // [0,255,16] and an empty one [], not null.
           Case{"NULL", Json::array(), nullptr},
           Case{"42", Json::array(), 42},
           Case{"-9223372036854775807 - 1", Json::array(),
                std::numeric_limits<std::int64_t>::min()},
           Case{"9223372036854775807", Json::array(), std::numeric_limits<std::int64_t>::max()},
           Case{"$1", {0.1}, 0.1},
           Case{"$1", {1e300}, 1e300},
           Case{"$1", {-0.0}, -0.0},
           Case{"$1", {5e-324}, 5e-324},
           Case{"$1", {2}, 2.0},  // a whole number stored as REAL
           Case{"CAST(3 AS REAL)", Json::array(), 3.0},
           Case{"-7.25e-10", Json::array(), -7.25e-10},
           Case{"1e999", Json::array(), std::numeric_limits<double>::infinity()},
           Case{"'quote \" backslash \\ tab\t'", Json::array(), "quote \" backslash \\ tab\t"},
           Case{"$1", {"ünïcode 😀 </script>"}, "ünïcode 😀 </script>"},
           Case{"CAST(x'610062' AS TEXT)", Json::array(), text(std::string("a\0b", 3))},
           Case{"CAST(x'017f1f' AS TEXT)", Json::array(), text("\x01\x7f\x1f")},
           Case{"CAST(x'61ff62c0af' AS TEXT)", Json::array(), text("a\xff" "b\xc0\xaf")},
           Case{"CAST(x'eda080e282' AS TEXT)", Json::array(), text("\xed\xa0\x80\xe2\x82")},
           Case{"CAST(x'f09f98' AS TEXT)", Json::array(), text("\xf0\x9f\x98")},
           Case{"x'00ff10'", Json::array(), {0, 255, 16}},
           Case{"x''", Json::array(), Json::array()},
       }) {
    const std::string query = std::string("SELECT ") + c.expression + " AS v";
    EXPECT_EQ(selected(query, c.values), dumped({{{"v", c.value}}})) << query;
  }
}

TEST_F(SqlSelectTextTest, ColumnNamesAreEscapedAndARepeatedNameIsOneKey) {
  // Inside a quoted SQL name a doubled quote stands for one, so the first column is named say "hi"
  // and its quotes need escaping again in the text.
  EXPECT_EQ(selected("SELECT 1 AS \"say \"\"hi\"\"\", 2 AS \"back\\slash\", 3 AS \"new\nline\", "
                     "4 AS \"ü\""),
            dumped({{{"say \"hi\"", 1}, {"back\\slash", 2}, {"new\nline", 3}, {"ü", 4}}}));
  // SQLite returns both columns named a. The later value takes the first one's place, so the row
  // is {"a":3,"b":2}.
  EXPECT_EQ(selected("SELECT 1 AS a, 2 AS b, 3 AS a"), dumped({{{"a", 1}, {"b", 2}, {"a", 3}}}));
}

TEST_F(SqlSelectTextTest, RowsOfEveryStatementFollowInOneList) {
  // The second statement yields no row and leaves no trace in the list, and the rows around it may
  // have different columns.
  EXPECT_EQ(selected("SELECT 1 AS x UNION ALL SELECT 2; SELECT 'y' AS z WHERE 0; SELECT 'w' AS z"),
            dumped({{{"x", 1}}, {{"x", 2}}, {{"z", "w"}}}));
  EXPECT_EQ(selected("SELECT 1 AS x WHERE 0"), "[]");
}

}  // namespace
}  // namespace kest
