// TEMPORARY: replaced by the real services.
#include "services/dialog_service.h"
#include "services/file_service.h"
#include "services/sql_service.h"

namespace kest {
namespace {
// Answers each call made to the dialog, fs and sql services with an error naming the service and
// the operation, so the caller still gets a reply. The name is held as a view, so its text must
// outlive the service, as the literals passed by the factories do.
class Empty final : public Service {
 public:
  explicit Empty(std::string_view n) : n_(n) {}
  std::string_view name() const override { return n_; }
  void call(std::string_view op, const Json&, Reply reply) override {
    reply(fail("not implemented: " + std::string(n_) + "." + std::string(op)));
  }
  std::string_view n_;
};
}  // namespace
std::unique_ptr<Service> make_dialog_service(HostEnvironment&) { return std::make_unique<Empty>("dialog"); }
std::unique_ptr<Service> make_file_service(HostEnvironment&) { return std::make_unique<Empty>("fs"); }
std::unique_ptr<Service> make_sql_service(HostEnvironment&) { return std::make_unique<Empty>("sql"); }
}  // namespace kest
