#pragma once
// Waiting without a clock for something to appear in a folder: the question is asked again whenever a
// file in the folder is made, written or moved there (inotify), until it has an answer or a minute passes
// without any change.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kvtest {

inline constexpr int kFolderWaitMs = 60000;  // the longest a folder may stay unchanged before the test gives up

// Waits until `found` answers something; its answer, or empty when nothing came in time.
inline std::string waitInFolder(const std::filesystem::path& folder, const std::function<std::string()>& found) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return {};
  inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  std::string answer;
  while ((answer = found()).empty()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kFolderWaitMs) <= 0) break;
    char buf[4096];
    while (read(fd, buf, sizeof buf) > 0) {
    }
  }
  close(fd);
  return answer;
}

}  // namespace kvtest
