// Damaged and hostile PDFs made in code, by class, for the writer's robustness tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kest::test {

enum class HostileClass {
  kTruncated,
  kGarbage,
  kCrossReference,
  kPageTreeLoop,
  kDeepNesting,
  kHugeLengths,
  kEncrypted,
  kZeroPages,
  kEnormousMediaBox,
};

inline constexpr HostileClass kHostileClasses[] = {
    HostileClass::kTruncated,    HostileClass::kGarbage,     HostileClass::kCrossReference,
    HostileClass::kPageTreeLoop, HostileClass::kDeepNesting, HostileClass::kHugeLengths,
    HostileClass::kEncrypted,    HostileClass::kZeroPages,   HostileClass::kEnormousMediaBox,
};

struct HostileInput {
  std::string name;  // what is wrong with it, for failure messages
  std::string bytes;
  std::optional<std::string> error;  // the one outcome allowed, where there is only one
};

std::string hostile_class_name(HostileClass kind);

// The same inputs on every run: random ones come from fixed seeds.
std::vector<HostileInput> hostile_pdfs(HostileClass kind);

}  // namespace kest::test
