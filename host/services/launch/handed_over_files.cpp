// The page pulls the files rather than having them pushed, so a file handed
// over before the page has loaded is not lost.
#include "services/launch/handed_over_files.h"

#include <utility>

namespace kest {

HandedOverFiles::HandedOverFiles(GrantedPaths& granted, std::function<void()> announce)
    : granted_(granted), announce_(std::move(announce)) {}

void HandedOverFiles::hand_over(const std::string& path) {
  // Granted before the page hears of it, as a dialog's answer is.
  granted_.grant(path);
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(path);
  }
  if (announce_) announce_();
}

std::vector<std::string> HandedOverFiles::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(waiting_, {});
}

namespace {

class LaunchService final : public Service {
 public:
  explicit LaunchService(HandedOverFiles& files) : files_(files) {}
  std::string_view name() const override { return "launch"; }
  void call(std::string_view op, const Json&, Reply reply) override {
    if (op != "takeFiles") return reply(fail("unknown operation: launch." + std::string(op)));
    reply(Json(files_.take()));
  }

 private:
  HandedOverFiles& files_;
};

}  // namespace

std::unique_ptr<Service> make_launch_service(HandedOverFiles& files) {
  return std::make_unique<LaunchService>(files);
}

}  // namespace kest
