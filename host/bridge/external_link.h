// Which navigations the host hands to the system's default handler.
#pragma once

#include <string_view>

namespace kest {

// A page's script can navigate as often as it likes; only a navigation the user made with a click
// or a key may start another program. http, https and mailto only; a mailto that asks the mail
// program to attach a file ("attach", "attachment") would send one of the user's files away.
bool may_open_externally(std::string_view uri, bool user_gesture);

}  // namespace kest
