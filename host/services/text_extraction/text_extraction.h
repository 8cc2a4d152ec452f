// The text extractor's processes for one document, seen from the host: each is asked for a few
// pages at a time from the pages the document still lacks, so that none extracts a page another
// has, and each is read on a thread of its own. The processes run in the background (only on
// processor time nothing else wants); while a search waits for pages, one more at the normal
// priority takes part, so that the search is not held up by whatever else the machine is doing.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/result.h"
#include "services/pdf_child_files.h"
#include "services/pdf_child_process.h"
#include "services/text_extraction/page_claims.h"

namespace kest {

struct ExtractedPage {
  int page;
  std::string text;  // folded
};

struct ExtractionEvents {
  // Pages in the order one process extracted them, a few at a time. Called on that process's
  // reader thread: the readers of several processes may call it at once.
  std::function<void(std::vector<ExtractedPage>)> pages;
  // Called once, last, on the reader thread that ended last: nothing when every page asked for
  // was given, else why not (the pages a failed process was asked for are not asked again).
  std::function<void(std::optional<std::string>)> ended;
};

// How long the extractor may work (processor time, checked this often) without giving a page
// before it is taken to hang.
inline constexpr std::chrono::seconds kExtractionStall{60};

class TextExtraction {
 public:
  // Starts up to `processes` extractor processes on `document`, sharing the pages `pages` has
  // still to hand out; a process is started only while some are left for it.
  static Result<std::unique_ptr<TextExtraction>> start(const PdfChildCommand& extractor,
                                                       const std::filesystem::path& document,
                                                       PageClaims pages, unsigned processes,
                                                       ExtractionEvents events);
  // Stops the processes and waits for their readers; no event comes after.
  ~TextExtraction();
  TextExtraction(const TextExtraction&) = delete;
  TextExtraction& operator=(const TextExtraction&) = delete;

  // The extractors go on from `page` once they have given the few pages each was already asked
  // for: a search waits for it.
  void go(int page);
  // Whether a search waits for pages. While one does, the process at the normal priority (started
  // the first time) is asked for pages too; otherwise it waits, with nothing to do, for the next.
  // Called from one thread only.
  void hurry(bool searching);

 private:
  struct Process;

  TextExtraction(PdfChildCommand extractor, UniqueFd file, std::int64_t size, PageClaims pages,
                 ExtractionEvents events);
  Result<void> launch(bool background);
  // Asks `process` for more pages while it has few left to give (a process at the normal priority
  // only while a search waits); tells it none will come once every page has been handed out.
  // Called with `mutex_` held.
  void supply(Process& process);
  // Whether `process` has nothing asked of it and is still to be told whether more will come.
  bool idle(Process& process);
  void read(Process& process);
  // Takes the page `process` gave: false when it is not the page it was asked for next.
  bool given(Process& process, int page);
  void finished(std::optional<std::string> failure);

  PdfChildCommand extractor_;
  UniqueFd file_;  // the document, shared by the processes
  std::int64_t size_;
  std::mutex mutex_;
  PageClaims pages_;  // guarded by mutex_
  int running_ = 0;   // readers not yet ended; guarded by mutex_
  std::optional<std::string> failure_;  // guarded by mutex_
  bool ended_ = false;                  // guarded by mutex_
  bool searching_ = false;              // guarded by mutex_
  Process* foreground_ = nullptr;       // the process at the normal priority; guarded by mutex_
  bool foreground_tried_ = false;       // guarded by mutex_
  ExtractionEvents events_;
  std::atomic<bool> stopping_{false};
  std::vector<std::unique_ptr<Process>> processes_;  // added to with mutex_ held
};

}  // namespace kest
