// Which navigations reach the system's default handler.
#include "bridge/external_link.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

TEST(ExternalLinkTest, OnlyAClickedWebOrMailLinkLeavesTheApp) {
  struct Case {
    const char* uri;
    bool clicked;
    bool opens;
  };
  for (const Case& c : {
           Case{"https://example.com/paper?x=1", true, true},
           Case{"http://example.com/", true, true},
           Case{"mailto:someone@example.com?subject=Notes&body=hi", true, true},
           // A script's own navigation, however often it repeats it.
           Case{"https://example.com/", false, false},
           Case{"mailto:someone@example.com", false, false},
           // Schemes that start other programs or reach files.
           Case{"file:///etc/passwd", true, false},
           Case{"ftp://example.com/", true, false},
           Case{"javascript:alert(1)", true, false},
           Case{"ssh://host", true, false},
           Case{"", true, false},
           // A mail program asked to attach one of the user's files.
           Case{"mailto:a@example.com?attach=/home/u/.ssh/id_rsa", true, false},
           Case{"mailto:a@example.com?subject=x&ATTACHMENT=file:///etc/passwd", true, false},
           Case{"mailto:a@example.com?subject=x&%61ttach=/etc/passwd", true, false},
           Case{"mailto:a@example.com?body=attach%3D/etc/passwd", true, true},
           Case{"mailto:a@example.com?attached-note=1", true, true},
       }) {
    EXPECT_EQ(may_open_externally(c.uri, c.clicked), c.opens) << c.uri << " clicked=" << c.clicked;
  }
}

}  // namespace
}  // namespace kest
