// Paths that are not UTF-8 cross to the page and back byte for byte.
#include "services/page_path.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(PagePathTest, EveryPathCrossesAndComesBackByteForByte) {
  struct Case {
    std::string native;
    std::string page;
  };
  for (const Case& c : {
           Case{"/home/u/paper.pdf", "/home/u/paper.pdf"},
           Case{"/home/u/caf\xC3\xA9 \xE6\x96\x87 \xF0\x9F\x93\x84.pdf",
                "/home/u/caf\xC3\xA9 \xE6\x96\x87 \xF0\x9F\x93\x84.pdf"},
           // Latin-1 "café": the byte E9 is no UTF-8.
           Case{"/home/u/caf\xE9.pdf", "/home/u/caf" + kReplacement + "E9.pdf"},
           // A real U+FFFD in a name is escaped byte by byte, so it cannot pass for an escape.
           Case{"/x/" + kReplacement + "E9", "/x/" + kReplacement + "EF" + kReplacement + "BF" +
                                                 kReplacement + "BD" + "E9"},
           // Overlong "/", a UTF-8-encoded surrogate, a sequence cut short, a lone continuation.
           Case{"/a\xC0\xAF", "/a" + kReplacement + "C0" + kReplacement + "AF"},
           Case{"/\xED\xA0\x80", "/" + kReplacement + "ED" + kReplacement + "A0" + kReplacement + "80"},
           Case{"/cut\xE6\x96", "/cut" + kReplacement + "E6" + kReplacement + "96"},
           Case{"/\x80x", "/" + kReplacement + "80x"},
           Case{"/\xF4\x90\x80\x80", "/" + kReplacement + "F4" + kReplacement + "90" + kReplacement +
                                         "80" + kReplacement + "80"},
           Case{"", ""},
       }) {
    EXPECT_EQ(to_page_path(c.native), c.page);
    EXPECT_EQ(to_native_path(c.page), c.native) << c.page;
  }
}

TEST(PagePathTest, TextNoPathCrossesAsIsRefused) {
  for (const std::string page : {
           "/x/" + kReplacement,              // no digits
           "/x/" + kReplacement + "E",        // one digit
           "/x/" + kReplacement + "e9",       // lower case: the writer never makes it
           "/x/" + kReplacement + "ZZ",
           "/x/" + kReplacement + "41",       // "A" needs no escape
           "/x/" + kReplacement + "C3" + kReplacement + "A9",  // "é" is UTF-8: no escape
       }) {
    EXPECT_EQ(to_native_path(page), std::nullopt) << page;
  }
}

}  // namespace
}  // namespace kest
