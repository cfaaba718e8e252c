#pragma once
// The fuzz targets that open a file with a companion (a table and its memo file, a layout and its memo
// file) take one input: its first two bytes give the length of the first file's part, the rest is the
// second file. Written into a temporary folder of the run.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kvfuzz {

inline std::string folder() {
  static std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "kvfuzzXXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  return dir;
}

// Writes the two parts of an input to `first` and `second` (paths in folder()); false when it is too short.
inline bool writeSplit(const uint8_t* data, size_t size, const std::string& first, const std::string& second) {
  if (size < 2) return false;
  size_t split = std::min<size_t>(size - 2, (size_t{data[0]} << 8) | data[1]);
  std::ofstream(first, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(split));
  std::ofstream(second, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 2 + split), static_cast<std::streamsize>(size - 2 - split));
  return true;
}

}  // namespace kvfuzz
