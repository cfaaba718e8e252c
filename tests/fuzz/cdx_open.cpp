// Opens arbitrary bytes as a compound index and uses it every way a table would: list the tags, walk each
// one both ways, seek, check, and change a copy of it. Anything but error 114 (or a clean run) is a fault.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/error.h"
#include "runtime/table/cdx/cdx.h"

namespace {

std::string tempFile() {
  static std::string path = [] {
    char dir[] = "/tmp/kv_fuzz_cdx_XXXXXX";
    if (!mkdtemp(dir)) abort();
    return std::string(dir) + "/f.cdx";
  }();
  return path;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  ::close(fd);
}

void use(rt::Cdx& cdx, bool change) {
  const rt::KeyType types[] = {rt::KeyType::Character, rt::KeyType::Numeric};
  for (size_t i = 0; i < cdx.tagCount(); ++i) {
    rt::CdxTag& tag = cdx.tag(i);
    tag.setKeyType(types[i % 2]);
    rt::CdxCursor c(tag);
    for (bool on = c.first(); on; on = c.next()) {
    }
    for (bool on = c.last(); on; on = c.prev()) {
    }
    c.seek("A");
    c.seek(std::string(tag.keyLength(), '\x7f'));
    tag.countKeys();
    if (change) {
      for (uint32_t r = 1; r <= 40; ++r) tag.insert(std::string(1, static_cast<char>('A' + r % 7)), r);
      for (uint32_t r = 1; r <= 40; r += 2) tag.remove(std::string(1, static_cast<char>('A' + r % 7)), r);
    }
  }
  if (change && cdx.tagCount() > 0) cdx.deleteTag(cdx.tag(0).name());
  cdx.check();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = tempFile();
  writeFile(path, data, size);
  try {
    auto cdx = rt::Cdx::open(path, rt::Cdx::Mode::ReadOnly);
    use(*cdx, false);
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::TableCorrupted) abort();
  }
  try {
    auto cdx = rt::Cdx::open(path, rt::Cdx::Mode::ReadWrite);
    use(*cdx, true);
    cdx->flush();
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::TableCorrupted && e.number() != rt::err::UniqueViolated) abort();
  }
  return 0;
}
