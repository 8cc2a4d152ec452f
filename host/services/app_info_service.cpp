// "app.info" answers from the built-in configuration record.
#include "services/app_info_service.h"

namespace kest {

namespace {

// Answers the page's "info" call with four fields of the configuration and fails any other
// operation by name. The fields are read from the record at each call.
class AppInfoService final : public Service {
 public:
  explicit AppInfoService(const AppConfig& config) : config_(config) {}
  std::string_view name() const override { return "app"; }
  void call(std::string_view op, const Json&, Reply reply) override {
    if (op != "info") return reply(fail("unknown operation: app." + std::string(op)));
    reply(Json{{"name", config_.product_name},
               {"version", config_.version},
               {"identifier", config_.identifier},
               {"description", config_.description}});
  }

 private:
  // Held by reference: the record must outlive the service.
  const AppConfig& config_;
};

}  // namespace

std::unique_ptr<Service> make_app_info_service(const AppConfig& config) {
  return std::make_unique<AppInfoService>(config);
}

}  // namespace kest
