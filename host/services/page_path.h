// How a file path crosses to the page and back without losing a byte.
//
// Linux file names are bytes; the page's strings are Unicode. A path that is valid UTF-8 crosses
// as it is. Any byte that is not part of valid UTF-8 is written as U+FFFD (the replacement
// character) followed by the byte in two upper-case hexadecimal digits, and so is each byte of a
// U+FFFD the name really contains: "caf\xE9.pdf" crosses as "caf\uFFFDE9.pdf". The form is plain
// UTF-8, so it goes through JSON, the database and a command line unchanged, and the host maps it
// back to the same bytes. The page shows U+FFFD alone where an escape stands, as
// g_filename_display_name shows a byte it cannot read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kest {

// The page's form of a path (or of any file name) the system gave: dialogs, drops, the command
// line.
std::string to_page_path(std::string_view native);

// The bytes of a path in the page's form, or nothing when the text is not a form to_page_path
// writes (an escape of a byte that needs none, a U+FFFD without its two digits).
std::optional<std::string> to_native_path(std::string_view page);

}  // namespace kest
