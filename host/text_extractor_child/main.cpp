// kest-text-extractor: the text of a PDF's pages, folded for matching, extracted with poppler in a
// process of its own. The host starts it with the document on a descriptor and resource limits
// already set; whatever a hostile document does here, it does to this process only.
#include <errno.h>
#include <fcntl.h>
#include <poppler.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/write_fully.h"
#include "services/text_extraction/extraction_protocol.h"
#include "services/text_extraction/text_folding.h"

namespace {

using namespace kest;

class Pages {
 public:
  explicit Pages(int count) : done_(static_cast<std::size_t>(count) + 1, false), left_(count) {}

  void skip(int page) {
    if (page < 1 || page >= static_cast<int>(done_.size()) || done_[page]) return;
    done_[page] = true;
    --left_;
  }
  int count() const { return static_cast<int>(done_.size()) - 1; }
  void go(int page) {
    if (page >= 1 && page < static_cast<int>(done_.size())) cursor_ = page;
  }
  // The next page not done from the cursor on, wrapping round; 0 when none is left.
  int take() {
    if (left_ == 0) return 0;
    const int count = static_cast<int>(done_.size()) - 1;
    for (int step = 0; step < count; ++step) {
      const int page = (cursor_ - 1 + step) % count + 1;
      if (!done_[page]) {
        skip(page);
        cursor_ = page;
        return page;
      }
    }
    return 0;
  }

 private:
  std::vector<bool> done_;
  int left_;
  int cursor_ = 1;
};

// Reads whatever commands have arrived without waiting; false once the host closed its end.
bool read_commands(std::string& pending, Pages& pages) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(text_extraction::kCommandFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
  for (std::size_t line_end; (line_end = pending.find('\n')) != std::string::npos;) {
    const std::string line = pending.substr(0, line_end);
    pending.erase(0, line_end + 1);
    int page = 0;
    int last = 0;
    if (std::sscanf(line.c_str(), "skip %d %d", &page, &last) == 2) {
      for (page = std::max(page, 1); page <= last && page <= pages.count(); ++page) pages.skip(page);
    } else if (std::sscanf(line.c_str(), "go %d", &page) == 1) {
      pages.go(page);
    }
  }
  return true;
}

int run() {
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_fd(text_extraction::kDocumentFd, nullptr, &error);
  if (document == nullptr) {
    if (error != nullptr) g_error_free(error);
    return 1;
  }
  const int count = poppler_document_get_n_pages(document);
  if (!write_fully(text_extraction::kOutputFd, "pages " + std::to_string(count) + "\n")) return 1;
  ::fcntl(text_extraction::kCommandFd, F_SETFL,
          ::fcntl(text_extraction::kCommandFd, F_GETFL) | O_NONBLOCK);
  Pages pages(count);
  std::string pending;
  for (;;) {
    if (!read_commands(pending, pages)) return 0;
    const int number = pages.take();
    if (number == 0) return 0;
    std::string folded;
    if (PopplerPage* page = poppler_document_get_page(document, number - 1)) {
      if (char* text = poppler_page_get_text(page)) {
        folded = fold_page_text(text);
        g_free(text);
      }
      g_object_unref(page);
    }
    const std::string head = std::to_string(number) + " " + std::to_string(folded.size()) + "\n";
    if (!write_fully(text_extraction::kOutputFd, head) ||
        !write_fully(text_extraction::kOutputFd, folded)) {
      return 0;  // the host has gone
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1 || ::isatty(text_extraction::kCommandFd)) {
    std::fprintf(stderr, "%s: Kest starts this program to read the text of PDF pages\n",
                 argc > 0 ? argv[0] : text_extraction::kProgram);
    return 2;
  }
  return run();
}
