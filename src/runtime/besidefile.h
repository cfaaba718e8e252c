#pragma once
// Files that replace their target whole or not at all. A writer writes under a name of its own in the
// target's folder; only when the file is complete is it renamed over the target, so a failed or
// interrupted write leaves the old file as it was and no half file under the target's name. The new file
// gets the permissions of any file the user makes (0666 less the umask), whatever mode the temporary file
// was made with and whatever the old file had, so others of a shared output folder read it as the
// user's umask allows; a private file (below) gets no permission for others. Every writer of an output, a picture, a layout or a copy goes through here.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

// 0666 less the process's umask: the mode open(2) gives a new file.
mode_t newFileMode();

// Files that hold secrets (the user table with its password hashes) are named by their stem, at load
// time, by the folder that knows them. Such a file, with its memo and index files and the scratch files
// written in its place ("VXUSERTB.DBF.pack"), is private: it gets the owner and group bits of its
// folder and nothing for others, whatever the umask, so that an installation a group of users shares
// keeps working and no other local user reads it.
void addPrivateStem(std::string_view stem);
bool isPrivateFile(const std::filesystem::path& file);
// The mode a new or rewritten file gets: the private mode above, else newFileMode().
mode_t fileModeFor(const std::filesystem::path& target);

class BesideFile {
 public:
  // Makes an empty temporary file beside `target`. Error 202 when the target's folder does not exist,
  // 1705 when no file can be made there.
  explicit BesideFile(std::filesystem::path target);
  // Removes the temporary file unless commit() renamed it.
  ~BesideFile();
  BesideFile(const BesideFile&) = delete;
  BesideFile& operator=(const BesideFile&) = delete;

  // The temporary file, for writers that open a file by name (they may truncate and rewrite it).
  const std::string& path() const noexcept { return temp_; }
  const std::filesystem::path& target() const noexcept { return target_; }
  // Appends bytes through the file's own descriptor. Error 1705 with the reason when they are not written.
  void write(std::string_view bytes);
  // Flushes the file to the disk, gives it fileModeFor(target) and renames it over the target. Error 1705 with
  // the reason when any step fails; the target is then as it was.
  void commit();

 private:
  void fail(const std::string& why);
  std::filesystem::path target_;
  std::string temp_;
  int fd_ = -1;
  bool done_ = false;
};

// Writes `bytes` to `target` through a BesideFile.
void writeFileBeside(const std::filesystem::path& target, std::string_view bytes);
// Copies `from` to `target` through a BesideFile: the copy has newFileMode(), not the source's mode.
void copyFileBeside(const std::filesystem::path& from, const std::filesystem::path& target);

}  // namespace rt
