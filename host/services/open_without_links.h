// Opening a checked path in one step, so that nothing swapped in after the check is followed.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kest {

// Opens the absolute, canonical `path` with `flags` without following a symbolic link in any of
// its components: a folder swapped for a link between the scope check and the open makes the open
// fail (ELOOP) instead of reading what the link points to. openat2 with RESOLVE_NO_SYMLINKS where
// the kernel has it (Linux 5.6), else a walk from "/" with O_NOFOLLOW at every step.
// Returns the descriptor, or -1 with errno set.
int open_without_links(const std::filesystem::path& path, int flags);

// The same walk without openat2, for kernels and sandboxes that lack it.
int open_without_links_by_walking(const std::filesystem::path& path, int flags);

}  // namespace kest
