// "identity.fingerprint" {path, known?} → {size, modified, sha256, pdfId?}: the
// fingerprint of a granted file, hashed on the task pool at most once per
// (path, size, modification time). `known` is a fingerprint the page stored
// earlier; when its size and time still match the file, it is answered as it
// is, so a file is not hashed again in a later run.
//
// "identity.exists" {paths} → {exists: [bool…]}: whether each path names a
// regular file. Marks stored under a path that is gone were moved with their
// file; the answer is a yes or no per path and reads nothing of the files.
#include "services/identity/identity_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>

#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/identity/file_fingerprint.h"

namespace kest {

namespace {

// A page asks about the few paths its marks were stored under; more is not a real request.
constexpr std::size_t kMostPathsAsked = 1000;

void reply_on_main(Reply reply, Result<Json> result) {
  post_to_main([reply = std::move(reply), result = std::move(result)] { reply(result); });
}

Json to_json(const FileFingerprint& print) {
  Json answer{{"size", print.version.size},
              {"modified", print.version.modified},
              {"sha256", print.sha256}};
  if (print.pdf_id) answer["pdfId"] = Json::array({print.pdf_id->permanent, print.pdf_id->changing});
  return answer;
}

// The fingerprint the page already holds, when it names this very version of the file.
std::optional<Json> known_for(const Json& args, const FileVersion& now) {
  auto known = args.find("known");
  if (known == args.end() || !known->is_object()) return std::nullopt;
  auto size = known->find("size");
  auto modified = known->find("modified");
  auto sha256 = known->find("sha256");
  if (size == known->end() || !size->is_number_unsigned() || modified == known->end() ||
      !modified->is_string() || sha256 == known->end() || !sha256->is_string() ||
      sha256->get_ref<const std::string&>().size() != 64) {
    return std::nullopt;
  }
  if (size->get<std::uint64_t>() != now.size || modified->get<std::string>() != now.modified) {
    return std::nullopt;
  }
  return *known;
}

class FingerprintCache {
 public:
  std::optional<FileFingerprint> find(const std::string& path, const FileVersion& version) {
    std::lock_guard lock(mutex_);
    auto found = prints_.find(path);
    if (found == prints_.end() || !(found->second.version == version)) return std::nullopt;
    return found->second;
  }
  void keep(const std::string& path, FileFingerprint print) {
    std::lock_guard lock(mutex_);
    prints_[path] = std::move(print);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, FileFingerprint> prints_;  // the newest version of each path
};

class IdentityService final : public Service {
 public:
  explicit IdentityService(const HostEnvironment& env)
      : env_(env), cache_(std::make_shared<FingerprintCache>()) {}
  std::string_view name() const override { return "identity"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "fingerprint") return fingerprint(args, std::move(reply));
    if (op == "exists") return exists(args, std::move(reply));
    reply(fail("unknown operation: identity." + std::string(op)));
  }

 private:
  void fingerprint(const Json& args, Reply reply) {
    auto path = args.find("path");
    if (path == args.end() || !path->is_string()) {
      return reply(fail("invalid arguments for identity.fingerprint: path must be a string"));
    }
    TaskPool::shared().run([env = env_, cache = cache_, args, reply = std::move(reply)] {
      const std::string path = args.at("path").get<std::string>();
      reply_on_main(reply, fingerprint_file(*env.granted, *cache, path, args));
    });
  }

  static Result<Json> fingerprint_file(const GrantedPaths& granted, FingerprintCache& cache,
                                       const std::string& path, const Json& args) {
    auto target = granted.check(path);
    if (!target) return fail(target.error());
    const std::string failure = "could not fingerprint " + path + ": ";
    int fd = ::open(target.value().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return fail(failure + std::generic_category().message(errno));
    struct Closer {
      int fd;
      ~Closer() { ::close(fd); }
    } closer{fd};
    auto version = version_of(fd);
    if (!version) return fail(failure + version.error());
    if (auto known = known_for(args, version.value())) return *known;
    const std::string key = target.value().string();
    if (auto kept = cache.find(key, version.value())) return to_json(*kept);
    auto print = fingerprint_of(fd);
    if (!print) return fail(failure + print.error());
    cache.keep(key, print.value());
    return to_json(print.value());
  }

  void exists(const Json& args, Reply reply) {
    auto paths = args.find("paths");
    if (paths == args.end() || !paths->is_array() || paths->size() > kMostPathsAsked) {
      return reply(fail("invalid arguments for identity.exists: paths must be a list of at most " +
                        std::to_string(kMostPathsAsked) + " strings"));
    }
    for (const auto& path : *paths) {
      if (!path.is_string()) {
        return reply(fail("invalid arguments for identity.exists: paths must be strings"));
      }
    }
    TaskPool::shared().run([paths = *paths, reply = std::move(reply)] {
      Json answer = Json::array();
      for (const auto& path : paths) {
        struct stat info {};
        const auto& text = path.get_ref<const std::string&>();
        answer.push_back(!text.empty() && ::stat(text.c_str(), &info) == 0 && S_ISREG(info.st_mode));
      }
      reply_on_main(reply, Json{{"exists", std::move(answer)}});
    });
  }

  HostEnvironment env_;
  std::shared_ptr<FingerprintCache> cache_;
};

}  // namespace

std::unique_ptr<Service> make_identity_service(HostEnvironment& env) {
  return std::make_unique<IdentityService>(env);
}

}  // namespace kest
