// kest-text-extractor: the text of a PDF's pages, folded for matching, extracted with poppler in a
// process of its own. The host starts it with the document on a descriptor and resource limits
// already set; whatever a hostile document does here, it does to this process only.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <poppler.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "core/write_fully.h"
#include "services/text_extraction/extraction_protocol.h"
#include "services/text_extraction/text_folding.h"

namespace {

using namespace kest;

// The runs of pages the host asked for and not yet extracted, in the order asked.
class Asked {
 public:
  void add(int first, int last) {
    if (first >= 1 && first <= last) runs_.emplace_back(first, last);
  }
  bool empty() const { return runs_.empty(); }
  int take() {
    auto& [first, last] = runs_.front();
    const int page = first++;
    if (first > last) runs_.pop_front();
    return page;
  }

 private:
  std::deque<std::pair<int, int>> runs_;
};

// Reads the commands that have arrived, waiting for one when `wait`; false once the host has
// closed its end and nothing more can come.
bool read_commands(std::string& pending, Asked& asked, bool wait) {
  char buffer[4096];
  bool open = true;
  for (;;) {
    if (wait) {
      pollfd watch{text_extraction::kCommandFd, POLLIN, 0};
      if (::poll(&watch, 1, -1) < 0 && errno != EINTR) return false;
    }
    const ssize_t n = ::read(text_extraction::kCommandFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait) continue;
      break;
    }
    if (n <= 0) {
      open = false;
      break;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    wait = false;
  }
  for (std::size_t line_end; (line_end = pending.find('\n')) != std::string::npos;) {
    const std::string line = pending.substr(0, line_end);
    pending.erase(0, line_end + 1);
    int first = 0;
    int last = 0;
    if (std::sscanf(line.c_str(), "do %d %d", &first, &last) == 2) asked.add(first, last);
  }
  return open;
}

std::string page_text(PopplerDocument* document, int count, int number) {
  std::string folded;
  if (number > count) return folded;
  if (PopplerPage* page = poppler_document_get_page(document, number - 1)) {
    if (char* text = poppler_page_get_text(page)) {
      folded = fold_page_text(text);
      g_free(text);
    }
    g_object_unref(page);
  }
  return folded;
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
  Asked asked;
  std::string pending;
  for (bool open = true;;) {
    if (open) open = read_commands(pending, asked, asked.empty());
    if (asked.empty()) {
      if (!open) return 0;
      continue;
    }
    const int number = asked.take();
    const std::string folded = page_text(document, count, number);
    // One write a page: the host's reader wakes once for it.
    const std::string record = std::to_string(number) + " " + std::to_string(folded.size()) + "\n" + folded;
    if (!write_fully(text_extraction::kOutputFd, record)) return 0;  // the host has gone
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
