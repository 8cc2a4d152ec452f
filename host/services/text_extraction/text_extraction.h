// The text extractor's process for one document, seen from the host: started with the pages
// still to extract, told where a search needs text first, and read on a thread of its own.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/result.h"
#include "services/pdf_child_files.h"
#include "services/pdf_child_process.h"

namespace kest {

struct ExtractedPage {
  int page;
  std::string text;  // folded
};

struct ExtractionEvents {
  // Pages in the order they were extracted, a few at a time. Called on the reader's thread.
  std::function<void(std::vector<ExtractedPage>)> pages;
  // Called once, last, on the reader's thread: nothing when every page was given, else why not.
  std::function<void(std::optional<std::string>)> ended;
};

// How long the extractor may go without giving a page before it is taken to hang.
inline constexpr std::chrono::seconds kExtractionStall{60};

class TextExtraction {
 public:
  // Starts extracting `document` from page `from` on, leaving out `kept`'s [first, last] ranges.
  static Result<std::unique_ptr<TextExtraction>> start(const PdfChildCommand& extractor,
                                                       const std::filesystem::path& document,
                                                       const std::vector<std::pair<int, int>>& kept,
                                                       int from, ExtractionEvents events);
  // Stops the process and waits for the reader; no event comes after.
  ~TextExtraction();
  TextExtraction(const TextExtraction&) = delete;
  TextExtraction& operator=(const TextExtraction&) = delete;

  // The extractor goes on from `page`: a search waits for it.
  void go(int page);

 private:
  TextExtraction(pid_t pid, UniqueFd pidfd, UniqueFd commands, UniqueFd output);
  void read(ExtractionEvents events);
  bool send(const std::string& line);

  pid_t pid_;
  UniqueFd pidfd_;
  UniqueFd commands_;
  UniqueFd output_;
  std::atomic<bool> stopping_{false};
  std::thread reader_;
};

}  // namespace kest
