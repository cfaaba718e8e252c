#pragma once
// The private temporary folder of a process. Every temporary table, layout, picture and list a run makes
// goes there, out of reach of other users and of other copies of the program:
//
// - made at start in the user's temporary folder ($TMPDIR, else /tmp) by mkdtemp: mode 0700 and a name
//   nobody else can take first ("kelvane-" and six random characters);
// - TMPDIR then names it, so that the run time, the system and every program the run starts put their
//   temporary files inside it;
// - it holds a lock file that the process keeps locked for as long as it lives (an open file's lock, which
//   the kernel lets go when the process dies, however it dies);
// - it is removed at exit; a start removes the folders of the same user whose lock nobody holds any more,
//   which killed processes left behind.

#include <string>

namespace rt {

class PrivateTempFolder {
 public:
  // Removes the left folders in the user's temporary folder, makes this process's folder there and points
  // TMPDIR at it. Empty path and `why` set when it cannot be made (the run then keeps the shared folder).
  explicit PrivateTempFolder(std::string& why);
  ~PrivateTempFolder();  // removes the folder (only in the process that made it)
  PrivateTempFolder(const PrivateTempFolder&) = delete;
  PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
  int maker_ = 0;  // the process id of the maker: a forked child leaves the folder alone
};

// The private folders in `base` that processes of this user left and that no living process holds: each
// removed whole. The number removed.
int removeLeftTempFolders(const std::string& base);

// The name every private folder starts with.
inline constexpr const char* kPrivateTempPrefix = "kelvane-";

}  // namespace rt
