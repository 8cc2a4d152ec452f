// A stand-in for the PDF writer's process that fails the way a hostile
// document could make the real one fail; the host's tests run it in its place.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "services/pdf_child_protocol.h"

namespace {

using namespace kest;

void say(int fd, std::string_view text) {
  if (::write(fd, text.data(), text.size()) < 0) std::_Exit(3);
}

// Takes memory a page at a time until the limit stops it; reaching 1 GiB means no limit held.
int allocate() {
  std::vector<char*> blocks;
  for (int i = 0; i < 64; ++i) {
    char* block = static_cast<char*>(std::malloc(16 << 20));
    if (block == nullptr) std::abort();
    std::memset(block, 1, 16 << 20);
    blocks.push_back(block);
  }
  say(pdf_child::kOutputFd, "%PDF-1.7\n% a gigabyte was allowed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "crash") ::raise(SIGSEGV);
  if (mode == "sleep") ::pause();
  if (mode == "spin") {
    volatile bool forever = true;
    while (forever) {
    }
  }
  if (mode == "allocate") return allocate();
  if (mode == "exit") return 7;
  if (mode == "silent") return 0;  // claims success without writing a document
  if (mode == "refuse") {
    say(pdf_child::kReportFd, "the document is encrypted\n");
    return pdf_child::kRefusedStatus;
  }
  if (mode == "descriptors") {
    // Proves which descriptors reached it: only the five it was given are open.
    for (int fd = 0; fd < 64; ++fd) {
      if (fd > 4 && ::fcntl(fd, F_GETFD) != -1) return 5;
    }
    say(pdf_child::kOutputFd, "%PDF-1.7\n");
    return 0;
  }
  return 4;
}
