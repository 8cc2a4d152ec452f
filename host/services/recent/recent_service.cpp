// Each call touches the database and the disk, so it runs on the task pool.
#include "services/recent/recent_service.h"

#include "core/main_loop.h"
#include "core/task_pool.h"

namespace kest {

namespace {

// Turns page calls into work on the recent files. A call is checked on the calling thread, where a
// bad one is answered at once; otherwise later() runs the work on the task pool and carries the
// result back to the main thread for the reply. The file list and the grants are shared with the
// rest of the host and only referenced here.
Json to_json(const std::vector<RecentFile>& files) {
  Json list = Json::array();
  for (const auto& f : files) {
    list.push_back(
        {{"path", f.path}, {"name", f.name}, {"folder", f.folder}, {"found", f.found}, {"marks", f.marks}});
  }
  return list;
}

// A success without a value reaches the page as null.
Result<Json> done(Result<void> result) {
  if (!result) return fail(result.error());
  return Json(nullptr);
}

class RecentService final : public Service {
 public:
  RecentService(RecentFiles& files, GrantedPaths& granted) : files_(files), granted_(granted) {}
  std::string_view name() const override { return "recent"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    // Handled before the path is looked at, since it is the one operation that takes none.
    if (op == "list") return later(std::move(reply), [this] {
      auto listed = files_.list();
      return listed ? Result<Json>(to_json(listed.value())) : Result<Json>(fail(listed.error()));
    });
    auto path = args.find("path");
    // Tested before the path, so a misspelt operation is reported as unknown rather than as
    // lacking a path.
    if (op != "record" && op != "open" && op != "remove") {
      return reply(fail("unknown operation: recent." + std::string(op)));
    }
    if (path == args.end() || !path->is_string()) {
      return reply(fail("invalid arguments for recent." + std::string(op) + ": path must be a string"));
    }
    std::string text = path->get<std::string>();
    if (op == "record") {
      return later(std::move(reply), [this, text] { return done(files_.record(granted_, text)); });
    }
    if (op == "open") {
      return later(std::move(reply), [this, text] { return done(files_.reopen(granted_, text)); });
    }
    later(std::move(reply), [this, text] { return done(files_.remove(text)); });
  }

 private:
  template <typename Work>
  void later(Reply reply, Work work) {
    TaskPool::shared().run([reply = std::move(reply), work = std::move(work)]() mutable {
      // work() runs while this capture is being built, so still on the pool thread; only the
      // finished result travels to the main thread.
      post_to_main([reply = std::move(reply), result = work()] { reply(result); });
    });
  }

  // Queued work reaches both references through this, so they and the service must live until that
  // work has run.
  RecentFiles& files_;
  GrantedPaths& granted_;
};

}  // namespace

std::unique_ptr<Service> make_recent_service(RecentFiles& files, GrantedPaths& granted) {
  return std::make_unique<RecentService>(files, granted);
}

}  // namespace kest
