// Connection strings: only "sqlite:NAME", and NAME never leaves the configuration folder.
#include "services/sql_connection_url.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(SqlConnectionUrl, MapsTheNameIntoTheConfigurationFolder) {
  const std::filesystem::path config = "/home/ann/.config/com.kest.app";
  EXPECT_EQ(database_file("sqlite:kest.db", config).value(), config / "kest.db");
  // Only the first ":" separates the scheme.
  EXPECT_EQ(database_file("sqlite:a:b.db", config).value(), config / "a:b.db");
}

TEST(SqlConnectionUrl, RefusesOtherSchemesAndEscapingNames) {
  const std::filesystem::path config = "/home/ann/.config/com.kest.app";
  struct Case {
    std::string url;
    std::string error;
  };
  // Once the scheme is accepted, errors use this prefix and repeat the whole url, not just the
  // name.
  const std::string name = "invalid database name in connection url: ";
  // The scheme must match exactly, in lower case. The name must be a single plain file name:
  // empty, "." and ".." fail, and so does one with a slash anywhere. The "-wal" and "-journal"
  // endings are refused because SQLite keeps its own files under those names beside kest.db. The
  // last url is built with its length of 16 so that the NUL stays in it; a C path would end there
  // and silently become kest.db.
  for (const Case& c : {
           Case{"postgres://db/kest", "invalid connection url: postgres://db/kest"},
           Case{"kest.db", "invalid connection url: kest.db"},
           Case{"SQLITE:kest.db", "invalid connection url: SQLITE:kest.db"},
           Case{"", "invalid connection url: "},
           Case{"sqlite:", name + "sqlite:"},
           Case{"sqlite:.", name + "sqlite:."},
           Case{"sqlite:..", name + "sqlite:.."},
           Case{"sqlite:../kest.db", name + "sqlite:../kest.db"},
           Case{"sqlite:/etc/passwd", name + "sqlite:/etc/passwd"},
           Case{"sqlite://kest.db", name + "sqlite://kest.db"},
           Case{"sqlite:sub/kest.db", name + "sqlite:sub/kest.db"},
           Case{"sqlite:kest.db-wal", name + "sqlite:kest.db-wal"},
           Case{"sqlite:kest.db-journal", name + "sqlite:kest.db-journal"},
           Case{std::string("sqlite:kest.db\0x", 16), name + std::string("sqlite:kest.db\0x", 16)},
       }) {
    auto result = database_file(c.url, config);
    ASSERT_FALSE(result.ok()) << c.url;
    EXPECT_EQ(result.error(), c.error);
  }
  // Without a configuration folder even a valid url fails, since the name alone would be resolved
  // against the working directory.
  EXPECT_EQ(database_file("sqlite:kest.db", "").error(), "no configuration folder was found");
}

}  // namespace
}  // namespace kest
