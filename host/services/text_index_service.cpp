// The page extracts and folds each page's text once (with the PDF engine) and hands it over;
// the host keeps it in the database, and in memory for the documents opened last, and counts
// matches in it. Calls run in order on one worker, so a search sees every page stored before it.
//
//   open   {path, pageCount, foldVersion} -> {index, stored: [page, ...]}
//   store  {index, pages: [[page, text], ...]} -> null
//   search {index, query} -> {matches: [[page, count], ...]}, in page order
#include "services/text_index_service.h"

#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/text_index_search.h"
#include "services/text_index_store.h"

namespace kest {

namespace {

// More pages than any real document has; guards the memory a page count reserves.
constexpr int kMaxPages = 1'000'000;
// Documents whose text stays in memory: the open one and the one before it.
constexpr std::size_t kIndexesInMemory = 2;

std::string invalid(std::string_view op, std::string_view what) {
  return "invalid arguments for textIndex." + std::string(op) + ": " + std::string(what);
}

Result<std::int64_t> index_arg(std::string_view op, const Json& args) {
  auto field = args.find("index");
  if (field == args.end() || !field->is_number_integer()) {
    return fail(invalid(op, "index must be an integer"));
  }
  return field->get<std::int64_t>();
}

Result<int> count_arg(std::string_view op, const Json& args, const char* key, int low, int high) {
  auto field = args.find(key);
  if (field == args.end() || !field->is_number_integer()) {
    return fail(invalid(op, std::string(key) + " must be an integer"));
  }
  auto value = field->get<std::int64_t>();
  if (value < low || value > high) return fail(invalid(op, std::string(key) + " is out of range"));
  return static_cast<int>(value);
}

struct Index {
  std::int64_t id;
  std::vector<std::optional<std::string>> pages;
};

// Everything here is touched only on the service's worker thread.
struct State {
  std::optional<TextIndexStore> store;
  std::deque<Index> indexes;  // the most recently opened first

  Index* find(std::int64_t id) {
    for (auto& index : indexes) {
      if (index.id == id) return &index;
    }
    return nullptr;
  }
};

class TextIndexService final : public Service {
 public:
  explicit TextIndexService(const HostEnvironment& env)
      : granted_(env.granted), database_(env.config_dir / "kest.db") {}
  std::string_view name() const override { return "textIndex"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "open") return open(args, std::move(reply));
    if (op == "store") return store(args, std::move(reply));
    if (op == "search") return search(args, std::move(reply));
    reply(fail("unknown operation: textIndex." + std::string(op)));
  }

 private:
  void open(const Json& args, Reply reply) {
    auto path = args.find("path");
    if (path == args.end() || !path->is_string()) {
      return reply(fail(invalid("open", "path must be a string")));
    }
    auto page_count = count_arg("open", args, "pageCount", 1, kMaxPages);
    if (!page_count) return reply(fail(page_count.error()));
    auto fold_version = count_arg("open", args, "foldVersion", 0, 1'000'000);
    if (!fold_version) return reply(fail(fold_version.error()));
    run(std::move(reply), [this, path = path->get<std::string>(), pages = page_count.value(),
                           fold = fold_version.value()]() -> Result<Json> {
      // Only files the user opened may be looked at, as for reading them.
      auto target = granted_->check(path);
      if (!target) return fail(target.error());
      auto key = text_index_key(target.value());
      if (!key) return fail(key.error());
      auto store = opened_store();
      if (!store) return fail(store.error());
      auto id = store.value()->document(key.value(), fold, pages);
      if (!id) return fail(id.error());
      Index* index = state_.find(id.value());
      if (!index) {
        auto stored = store.value()->pages(id.value(), pages);
        if (!stored) return fail(stored.error());
        state_.indexes.push_front(Index{id.value(), std::move(stored.value())});
        if (state_.indexes.size() > kIndexesInMemory) state_.indexes.pop_back();
        index = &state_.indexes.front();
      }
      Json stored = Json::array();
      for (std::size_t i = 0; i < index->pages.size(); ++i) {
        if (index->pages[i]) stored.push_back(i + 1);
      }
      return Json{{"index", id.value()}, {"stored", std::move(stored)}};
    });
  }

  void store(const Json& args, Reply reply) {
    auto id = index_arg("store", args);
    if (!id) return reply(fail(id.error()));
    auto field = args.find("pages");
    if (field == args.end() || !field->is_array()) {
      return reply(fail(invalid("store", "pages must be a list")));
    }
    std::vector<std::pair<int, std::string>> pages;
    for (const auto& entry : *field) {
      if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer() ||
          !entry[1].is_string()) {
        return reply(fail(invalid("store", "each page must be [page, text]")));
      }
      const auto page = entry[0].get<std::int64_t>();
      if (page < 1 || page > kMaxPages) return reply(fail(invalid("store", "page is out of range")));
      pages.emplace_back(static_cast<int>(page), entry[1].get<std::string>());
    }
    run(std::move(reply), [this, id = id.value(), pages = std::move(pages)]() -> Result<Json> {
      Index* index = state_.find(id);
      if (!index) return fail("text index " + std::to_string(id) + " is not open");
      for (const auto& [page, text] : pages) {
        if (static_cast<std::size_t>(page) > index->pages.size()) {
          return fail(invalid("store", "page is out of range"));
        }
      }
      auto store = opened_store();
      if (!store) return fail(store.error());
      if (auto saved = store.value()->save(id, pages); !saved) return fail(saved.error());
      for (auto& [page, text] : pages) index->pages[static_cast<std::size_t>(page - 1)] = std::move(text);
      return Json(nullptr);
    });
  }

  void search(const Json& args, Reply reply) {
    auto id = index_arg("search", args);
    if (!id) return reply(fail(id.error()));
    auto query = args.find("query");
    if (query == args.end() || !query->is_string()) {
      return reply(fail(invalid("search", "query must be a string")));
    }
    run(std::move(reply), [this, id = id.value(), query = query->get<std::string>()]() -> Result<Json> {
      Index* index = state_.find(id);
      if (!index) return fail("text index " + std::to_string(id) + " is not open");
      Json matches = Json::array();
      for (const auto& [page, count] : count_matches(index->pages, query)) {
        matches.push_back(Json::array({page, count}));
      }
      return Json{{"matches", std::move(matches)}};
    });
  }

  Result<TextIndexStore*> opened_store() {
    if (!state_.store) {
      auto opened = TextIndexStore::open(database_);
      if (!opened) return fail(opened.error());
      state_.store.emplace(std::move(opened.value()));
    }
    return &*state_.store;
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
      post_to_main([reply, result = std::move(*result)]() mutable { reply(std::move(result)); });
    });
  }

  GrantedPaths* granted_;
  std::filesystem::path database_;
  State state_;
  // Declared last: it finishes the queued calls before the state they use goes.
  TaskPool worker_{1};
};

}  // namespace

std::unique_ptr<Service> make_text_index_service(HostEnvironment& env) {
  return std::make_unique<TextIndexService>(env);
}

}  // namespace kest
