// Files the system hands to Kest (the command line, a file manager, a second
// launch): granted exactly as a dialog's answer, then waiting for the page.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/service.h"
#include "services/granted_paths.h"

namespace kest {

class HandedOverFiles {
 public:
  // `announce` tells the page that files are waiting; the page may not have
  // loaded yet, so it also asks once when it starts.
  HandedOverFiles(GrantedPaths& granted, std::function<void()> announce);

  // Grants `path` and queues it for the page.
  void hand_over(const std::string& path);

  // The queued paths, oldest first; the queue is empty afterwards.
  std::vector<std::string> take();

 private:
  GrantedPaths& granted_;
  std::function<void()> announce_;
  std::mutex mutex_;
  std::vector<std::string> waiting_;
};

// "launch.takeFiles": the page collects the files waiting for it.
std::unique_ptr<Service> make_launch_service(HandedOverFiles& files);

}  // namespace kest
