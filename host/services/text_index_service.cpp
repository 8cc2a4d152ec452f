// The host opens a document's index, extracts (in its extractor processes, at low priority unless
// a search waits for them) the pages it lacks, keeps their folded text in the database and in
// memory for the documents opened last, and counts matches in it. Calls and extracted pages are
// handled in order on one worker.
//
//   open   {path, pageCount} -> {index, complete}
//   search {index, query, from, after, waited} -> {matches: [[page, count], ...], pages: [[first,
//          last], ...], next, complete}: the pages that got their text since the `after`-th one
//          (all with text when 0), their matches, and the `after` of the next call. `from` is
//          where the search starts: pages there are extracted first. When no page has come since
//          `after`, the answer waits for the next ones; while the pages that came hold no match,
//          it waits a quarter of a second for more. While a call that the reader waits for
//          (`waited`, true unless given) waits, the extraction hurries.
#include "services/text_index_service.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/text_extraction/extraction_protocol.h"
#include "services/text_extraction/page_claims.h"
#include "services/text_extraction/text_extraction.h"
#include "services/text_extraction/text_folding.h"
#include "services/text_index_search.h"
#include "services/text_index_store.h"

#ifndef KEST_TEXT_EXTRACTOR_INSTALL_PATH
#error "KEST_TEXT_EXTRACTOR_INSTALL_PATH must name the installed extractor relative to the binary's folder"
#endif

namespace kest {

namespace {

// More pages than any real document has; guards the memory a page count reserves.
constexpr int kMaxPages = 1'000'000;
// Documents whose text stays in memory: the open one and the one before it.
constexpr std::size_t kIndexesInMemory = 2;
// Extracted pages written to the database in one transaction.
constexpr std::size_t kPagesPerSave = 256;
// How long a search waiting for pages may go unanswered while the pages that came hold no match.
constexpr std::chrono::milliseconds kQuietAnswerGap{250};

std::string invalid(std::string_view op, std::string_view what) {
  return "invalid arguments for textIndex." + std::string(op) + ": " + std::string(what);
}

Result<std::int64_t> int_arg(std::string_view op, const Json& args, const char* key,
                             std::int64_t low, std::int64_t high) {
  auto field = args.find(key);
  if (field == args.end() || !field->is_number_integer()) {
    return fail(invalid(op, std::string(key) + " must be an integer"));
  }
  auto value = field->get<std::int64_t>();
  if (value < low || value > high) return fail(invalid(op, std::string(key) + " is out of range"));
  return value;
}

// Sorted pages as [first, last] runs: extraction goes in runs, so the list stays short.
Json runs_of(std::vector<int> pages) {
  std::sort(pages.begin(), pages.end());
  Json runs = Json::array();
  for (std::size_t i = 0; i < pages.size();) {
    std::size_t j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
    runs.push_back(Json::array({pages[i], pages[j]}));
    i = j + 1;
  }
  return runs;
}

struct Waiter {
  std::string query;
  std::size_t after;
  Reply reply;
  std::chrono::steady_clock::time_point since;
  // The pages that came before this arrival hold no match: a look goes on from it.
  std::size_t looked;
  // The reader waits for this answer (a match to go to), not only for the count to grow.
  bool waited;
};

struct Index {
  std::int64_t id;
  std::string path;
  std::vector<std::optional<std::string>> pages;
  // Pages in the order they got their text: a search's `after` counts in it.
  std::vector<int> arrivals;
  std::vector<std::pair<int, std::string>> unsaved;
  std::unique_ptr<TextExtraction> extraction;
  // Searches waiting for the next pages.
  std::vector<Waiter> waiters;

  bool complete() const { return arrivals.size() == pages.size(); }

  void add(int page, std::string text) {
    auto& slot = pages[static_cast<std::size_t>(page - 1)];
    if (slot) return;
    slot = std::move(text);
    arrivals.push_back(page);
  }
};

class TextIndexService final : public Service {
 public:
  TextIndexService(const HostEnvironment& env, std::optional<PdfChildCommand> extractor)
      : granted_(env.granted), database_(env.config_dir / "kest.db"), extractor_(std::move(extractor)) {}

  ~TextIndexService() override {
    // The extractors' readers post to the worker: they end before it does.
    std::promise<void> stopped;
    worker_.run([this, &stopped] {
      for (auto& index : indexes_) {
        index->extraction.reset();
        save(*index);
      }
      stopped.set_value();
    });
    stopped.get_future().wait();
  }

  std::string_view name() const override { return "textIndex"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "open") return open(args, std::move(reply));
    if (op == "search") return search(args, std::move(reply));
    reply(fail("unknown operation: textIndex." + std::string(op)));
  }

 private:
  void open(const Json& args, Reply reply) {
    auto path = args.find("path");
    if (path == args.end() || !path->is_string()) {
      return reply(fail(invalid("open", "path must be a string")));
    }
    auto page_count = int_arg("open", args, "pageCount", 1, kMaxPages);
    if (!page_count) return reply(fail(page_count.error()));
    run(std::move(reply), [this, path = path->get<std::string>(),
                           pages = static_cast<int>(page_count.value())]() -> Result<Json> {
      // Only files the user opened may be looked at, as for reading them.
      auto target = granted_->check(path);
      if (!target) return fail(target.error());
      auto key = text_index_key(target.value());
      if (!key) return fail(key.error());
      auto store = opened_store();
      if (!store) return fail(store.error());
      auto id = store.value()->document(key.value(), kTextFoldVersion, pages);
      if (!id) return fail(id.error());
      // The store dropped the text of the path's other versions: so does the memory.
      std::vector<std::int64_t> replaced;
      for (const auto& index : indexes_) {
        if (index->path == key.value().path && index->id != id.value()) replaced.push_back(index->id);
      }
      for (auto old : replaced) forget(old, false);
      Index* index = find(id.value());
      if (!index) {
        auto stored = store.value()->pages(id.value(), pages);
        if (!stored) return fail(stored.error());
        auto fresh = std::make_unique<Index>();
        fresh->id = id.value();
        fresh->path = key.value().path;
        fresh->pages.resize(stored.value().size());
        for (std::size_t i = 0; i < stored.value().size(); ++i) {
          if (stored.value()[i]) fresh->add(static_cast<int>(i + 1), std::move(*stored.value()[i]));
        }
        indexes_.push_front(std::move(fresh));
        if (indexes_.size() > kIndexesInMemory) forget(indexes_.back()->id, true);
        index = indexes_.front().get();
        if (!index->complete()) extract(*index, target.value());
      }
      return Json{{"index", index->id}, {"complete", index->complete()}};
    });
  }

  void search(const Json& args, Reply reply) {
    auto id = int_arg("search", args, "index", INT64_MIN, INT64_MAX);
    if (!id) return reply(fail(id.error()));
    auto query = args.find("query");
    if (query == args.end() || !query->is_string()) {
      return reply(fail(invalid("search", "query must be a string")));
    }
    auto from = int_arg("search", args, "from", 1, kMaxPages);
    if (!from) return reply(fail(from.error()));
    auto after = int_arg("search", args, "after", 0, kMaxPages);
    if (!after) return reply(fail(after.error()));
    auto waited_field = args.find("waited");
    if (waited_field != args.end() && !waited_field->is_boolean()) {
      return reply(fail(invalid("search", "waited must be a boolean")));
    }
    const bool waited = waited_field == args.end() || waited_field->get<bool>();
    worker_.run([this, id = id.value(), query = query->get<std::string>(),
                 from = static_cast<int>(from.value()), after = static_cast<std::size_t>(after.value()),
                 waited, reply = std::move(reply)]() mutable {
      Index* index = find(id);
      if (!index) return answer(reply, fail("text index " + std::to_string(id) + " is not open"));
      if (index->extraction && after == 0) index->extraction->go(from);
      if (after >= index->arrivals.size() && !index->complete()) {
        index->waiters.push_back({std::move(query), after, std::move(reply), std::chrono::steady_clock::now(),
                                  index->arrivals.size(), waited});
        hurry(*index);
        return;
      }
      answer(reply, matches(*index, query, after));
    });
  }

  static Json matches(const Index& index, const std::string& query, std::size_t after) {
    after = std::min(after, index.arrivals.size());
    const std::vector<int> pages(index.arrivals.begin() + static_cast<std::ptrdiff_t>(after),
                                 index.arrivals.end());
    Json found = Json::array();
    for (const auto& [page, count] : count_matches(index.pages, pages, query)) {
      found.push_back(Json::array({page, count}));
    }
    return Json{{"matches", std::move(found)},
                {"pages", runs_of(pages)},
                {"next", index.arrivals.size()},
                {"complete", index.complete()}};
  }

  // Starts the extractor on the pages `index` lacks, in as many processes as the machine has
  // processors; without one, the index stays as stored.
  void extract(Index& index, const std::filesystem::path& document) {
    if (!extractor_) return settle(index, "the text extractor is missing");
    PageClaims claims(static_cast<int>(index.pages.size()));
    for (int page = 1; page <= claims.count(); ++page) {
      if (index.pages[static_cast<std::size_t>(page - 1)]) claims.keep(page);
    }
    const std::int64_t id = index.id;
    auto started = TextExtraction::start(
        *extractor_, document, std::move(claims), std::max(g_get_num_processors(), 1u),
        ExtractionEvents{
            .pages = [this, id](std::vector<ExtractedPage> pages) {
              worker_.run([this, id, pages = std::move(pages)]() mutable { arrived(id, std::move(pages)); });
            },
            .ended = [this, id](std::optional<std::string> failure) {
              worker_.run([this, id, failure = std::move(failure)] {
                if (Index* index = find(id)) settle(*index, failure);
              });
            },
        });
    if (!started) return settle(index, started.error());
    index.extraction = std::move(started.value());
  }

  void arrived(std::int64_t id, std::vector<ExtractedPage> pages) {
    Index* index = find(id);
    if (!index) return;
    for (auto& [page, text] : pages) {
      if (page < 1 || static_cast<std::size_t>(page) > index->pages.size()) continue;
      if (index->pages[static_cast<std::size_t>(page - 1)]) continue;
      index->unsaved.emplace_back(page, text);
      index->add(page, std::move(text));
    }
    // Searches first: a save takes longer than answering them.
    wake(*index);
    if (index->unsaved.size() >= kPagesPerSave || index->complete()) save(*index);
  }

  // The extraction is over: what it gave is saved, and pages it never gave count as empty for
  // this run (they are extracted again next time), so that searches end.
  void settle(Index& index, const std::optional<std::string>& failure) {
    if (failure) std::cerr << "kest: the text of some pages is not searchable: " << *failure << "\n";
    save(index);
    for (int page = 1; page <= static_cast<int>(index.pages.size()); ++page) index.add(page, "");
    index.extraction.reset();
    wake(index);
  }

  void save(Index& index) {
    if (index.unsaved.empty()) return;
    auto store = opened_store();
    auto saved = store ? store.value()->save(index.id, index.unsaved) : Result<void>(fail(store.error()));
    // The text stays searchable in this run; it is only extracted again in the next.
    if (!saved) std::cerr << "kest: page text could not be kept: " << saved.error() << "\n";
    index.unsaved.clear();
  }

  // Answers the searches waiting for pages, except those whose new pages hold no match and that
  // were asked a moment ago: with several extractors pages come often, and an answer for every
  // few pages would keep the bridge and the page busy telling of nothing.
  void wake(Index& index) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<Waiter> waiting;
    for (auto& waiter : std::exchange(index.waiters, {})) {
      if (!index.complete() && now - waiter.since < kQuietAnswerGap) {
        // Only the pages that came since the last look: the earlier ones held no match.
        const std::vector<int> fresh(index.arrivals.begin() + static_cast<std::ptrdiff_t>(waiter.looked),
                                     index.arrivals.end());
        waiter.looked = index.arrivals.size();
        if (count_matches(index.pages, fresh, waiter.query).empty()) {
          waiting.push_back(std::move(waiter));
          continue;
        }
      }
      answer(waiter.reply, matches(index, waiter.query, waiter.after));
    }
    index.waiters = std::move(waiting);
    hurry(index);
  }

  // The extraction hurries while a reader waits for a search's answer.
  static void hurry(Index& index) {
    if (!index.extraction) return;
    index.extraction->hurry(
        std::any_of(index.waiters.begin(), index.waiters.end(), [](const Waiter& waiter) { return waiter.waited; }));
  }

  Index* find(std::int64_t id) {
    for (auto& index : indexes_) {
      if (index->id == id) return index.get();
    }
    return nullptr;
  }

  // Drops an index from memory, keeping its unsaved text unless the store dropped its document.
  void forget(std::int64_t id, bool keep) {
    auto it = std::find_if(indexes_.begin(), indexes_.end(), [id](const auto& index) { return index->id == id; });
    if (it == indexes_.end()) return;
    (*it)->extraction.reset();
    if (keep) save(**it);
    for (auto& waiter : (*it)->waiters) {
      answer(waiter.reply, fail("text index " + std::to_string(id) + " is not open"));
    }
    indexes_.erase(it);
  }

  Result<TextIndexStore*> opened_store() {
    if (!store_) {
      auto opened = TextIndexStore::open(database_);
      if (!opened) return fail(opened.error());
      store_.emplace(std::move(opened.value()));
    }
    return &*store_;
  }

  static void answer(Reply& reply, Result<Json> result) {
    post_to_main([reply = std::move(reply), result = std::move(result)]() mutable { reply(std::move(result)); });
  }

  template <typename Work>
  void run(Reply reply, Work work) {
    worker_.run([reply = std::move(reply), work = std::move(work)]() mutable {
      std::optional<Result<Json>> result;
      try {
        result.emplace(work());
      } catch (const std::exception& e) {
        result.emplace(fail(e.what()));
      }
      answer(reply, std::move(*result));
    });
  }

  GrantedPaths* granted_;
  std::filesystem::path database_;
  std::optional<PdfChildCommand> extractor_;
  // Touched only on the worker.
  std::optional<TextIndexStore> store_;
  std::deque<std::unique_ptr<Index>> indexes_;  // the most recently opened first
  // Declared last: it finishes the queued calls before the state they use goes.
  TaskPool worker_{1};
};

}  // namespace

std::unique_ptr<Service> make_text_index_service_with_extractor(
    HostEnvironment& env, std::optional<PdfChildCommand> extractor) {
  return std::make_unique<TextIndexService>(env, std::move(extractor));
}

std::unique_ptr<Service> make_text_index_service(HostEnvironment& env) {
  std::optional<PdfChildCommand> extractor;
  if (auto executable = running_executable()) {
    if (auto program = find_helper_program(*executable, text_extraction::kProgram,
                                           KEST_TEXT_EXTRACTOR_INSTALL_PATH)) {
      // Far more processor time than the writer: a long document's every page is read here.
      extractor = PdfChildCommand{.program = *program,
                                  .arguments = {},
                                  .limits = {.cpu_time = std::chrono::seconds(1800), .background = true}};
    }
  }
  return make_text_index_service_with_extractor(env, std::move(extractor));
}

}  // namespace kest
