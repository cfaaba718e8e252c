/*
 * Reads and writes the field map as XML and merges one form's rows into the shared file. Reading
 * goes from bytes through a conversion to UTF-8 into a result set, whose columns are found by name
 * and copied into rows; writing takes the same road back. A merge holds an exclusive lock from
 * before the read until after the write, so the rows of other forms are those the file held last.
 * Damage is signalled throughout by the XmlParse error number, which the callers test to tell it
 * from a file that cannot be opened.
 */
#include "output/fieldmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/resultset.h"
#include "runtime/table/codepage.h"
#include "runtime/xml/cursorxml.h"
#include "shell/text.h"

namespace output {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

constexpr const char* kRoot = "fieldmap";
constexpr const char* kRow = "pdffields";

// The error number matters as much as the text: read adds the file's name to this number alone,
// and mergeForm lets this number alone be overridden by replaceDamaged.
[[noreturn]] void damaged(const std::string& why) {
  throw rt::Error::withMessage(rt::err::XmlParse, "XML parse error: " + why + ".");
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The encoding the declaration names, and where its value stands; npos when none is named.
struct Declared {
  std::string name;
  size_t at = std::string::npos, length = 0;
};

// For a text that opens with <?xml version="1.0" encoding="windows-1252"?> it gives the name,
// position 30 and length 12. The position lets asUtf8 overwrite the name in place.
Declared declaredEncoding(std::string_view xml) {
  Declared d;
  if (xml.rfind("<?xml", 0) != 0) return d;
  const size_t end = xml.find("?>");
  // Searches the declaration only, so that the word "encoding" in the data is not taken for it.
  const size_t key = xml.substr(0, end).find("encoding");
  if (key == std::string_view::npos) return d;
  size_t q = xml.find_first_of("\"'", key);
  if (q == std::string_view::npos || q > end) return d;
  const size_t close = xml.find(xml[q], q + 1);
  if (close == std::string_view::npos || close > end) return d;
  d.at = q + 1;
  d.length = close - d.at;
  d.name = lower(std::string(xml.substr(d.at, d.length)));
  return d;
}

// The code page number of an encoding name such as "windows-1252", "cp850" or "ibm437"; 0 for another.
int codePageNumber(const std::string& name) {
  // "cp850" gives 850. A name with anything but digits after the prefix, such as "cp-850", ends as
  // 0.
  for (const char* prefix : {"windows-", "x-cp", "cp", "ibm"}) {
    const std::string p = prefix;
    if (name.rfind(p, 0) != 0 || name.size() == p.size()) continue;
    const std::string digits = name.substr(p.size());
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      return std::atoi(digits.c_str());
  }
  return 0;
}

// The text as UTF-8, with a declaration that says so.
std::string asUtf8(std::string_view xml) {
  // The byte order mark has to go first, since declaredEncoding expects "<?xml" at the very start.
  if (xml.rfind("\xEF\xBB\xBF", 0) == 0) xml.remove_prefix(3);
  const Declared d = declaredEncoding(xml);
  // Text that is all ASCII needs no conversion, so it passes even when the encoding it names is
  // unknown.
  if (d.at == std::string::npos || d.name == "utf-8" || d.name == "utf8" || rt::isAscii(xml)) return std::string(xml);
  const int number = codePageNumber(d.name);
  if (number == 0) damaged("the encoding " + d.name + " is not a code page this program reads");
  std::string out;
  try {
    rt::CodePage::get(number).decode(xml, out);
  } catch (const std::exception&) {
    damaged("the encoding " + d.name + " is not a code page this program reads");
  }
  // The declaration is ASCII, so it stands where it stood.
  out.replace(d.at, d.length, "UTF-8");
  return out;
}

// A column that was not found arrives as -1 and reads as empty, like a null. Numbers lose their
// fraction, so a numeric 7 gives "7" for atoi to read back.
std::string cell(const std::vector<rt::Value>& row, int column) {
  if (column < 0 || static_cast<size_t>(column) >= row.size()) return {};
  const rt::Value& v = row[static_cast<size_t>(column)];
  if (v.isNull()) return {};
  if (v.isText()) return std::string(trimRight(v.asString()));
  if (v.isNumeric()) return std::to_string(static_cast<long long>(v.asNumber()));
  return {};
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw rt::Error(rt::err::AccessDenied, file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An exclusive lock on the map's companion lock file, held while the map is read, merged and written.
// The lock belongs to the open file description, so two panels of one process exclude each other too.
class MapLock {
 public:
  // The lock is on a file of its own because saving renames a new file over the map: a lock on the
  // map itself would stay with the replaced file. The lock file is created when needed and left in
  // place.
  explicit MapLock(const fs::path& map) {
    const std::string path = map.string() + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw rt::Error::withMessage(rt::err::AccessDenied, "File access is denied: " + path + ": " + std::strerror(errno), path);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // Waits without a time limit until the other holder is done; a signal only makes it wait
    // again. Start and length are zero, which locks the whole file.
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
      if (errno == EINTR) continue;
      // Kept because close may change errno. The descriptor must be closed here, as the destructor
      // does not run when the constructor throws.
      const int e = errno;
      ::close(fd_);
      throw rt::Error::withMessage(rt::err::AccessDenied, "File access is denied: " + path + ": " + std::strerror(e), path);
    }
  }
  // Closing the descriptor releases the lock.
  ~MapLock() { ::close(fd_); }
  MapLock(const MapLock&) = delete;
  MapLock& operator=(const MapLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

bool sameForm(std::string_view a, std::string_view b) { return upper(trimAll(a)) == upper(trimAll(b)); }

std::vector<FieldMapRow> FieldMap::rowsOf(std::string_view form) const {
  std::vector<FieldMapRow> out;
  for (const FieldMapRow& r : rows_)
    if (sameForm(r.filename, form)) out.push_back(r);
  // A stable sort, so rows with the same field number stay in file order.
  std::stable_sort(out.begin(), out.end(), [](const FieldMapRow& a, const FieldMapRow& b) { return a.nfield < b.nfield; });
  return out;
}

void FieldMap::replaceForm(std::string_view form, const std::vector<FieldMapRow>& rows) {
  auto first = std::find_if(rows_.begin(), rows_.end(), [&](const FieldMapRow& r) { return sameForm(r.filename, form); });
  // No matching row stands before the first match, so its index still holds after the removal.
  // With forms A A B B C, one new row for B goes in at 2 and gives A A B C. Empty `rows` removes
  // the form. `rows` must not be this map's own vector, which is changed before it is copied from.
  size_t at = static_cast<size_t>(first - rows_.begin());
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const FieldMapRow& r) { return sameForm(r.filename, form); }),
              rows_.end());
  at = std::min(at, rows_.size());
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), rows.begin(), rows.end());
}

std::string FieldMap::toXml(bool indented) const {
  rt::ResultSet rs;
  // These are the least widths; the loop widens the text columns to their longest value so that it
  // fits.
  rs.columns = {{"filename", 'C', 120}, {"nfield", 'N', 3}, {"cpdffield", 'C', 120}, {"coutputfield", 'C', 50}};
  auto widen = [](rt::ResultColumn& c, const std::string& s) {
    c.width = std::max(c.width, static_cast<int>(rt::chars::count(s)));
  };
  for (const FieldMapRow& r : rows_) {
    const std::string file(trimRight(r.filename)), field(trimRight(r.cpdffield)), output(trimRight(r.coutputfield));
    widen(rs.columns[0], file);
    widen(rs.columns[2], field);
    widen(rs.columns[3], output);
    // The values go in by position and must keep the order of the columns above.
    rs.rows.push_back({rt::Value::text(file), rt::Value::number(r.nfield, 3, 0), rt::Value::text(field), rt::Value::text(output)});
  }
  rt::XmlWriteOptions options;
  options.root = kRoot;
  options.row = kRow;
  options.indented = indented;
  return rt::cursorToXml(rs, kRow, options);
}

FieldMap FieldMap::parse(std::string_view xml) {
  const rt::ResultSet rs = rt::xmlToCursor(asUtf8(xml));
  FieldMap map;
  // Returns before the columns are looked up, so a map without rows is valid and not damaged.
  if (rs.rows.empty()) return map;
  const int file = rs.columnIndex("filename"), number = rs.columnIndex("nfield"), field = rs.columnIndex("cpdffield"),
            output = rs.columnIndex("coutputfield");
  // Only these two columns are required. A missing nfield reads as 0 and a missing coutputfield as
  // empty.
  if (file < 0 || field < 0) damaged("the rows have no filename and cpdffield");
  for (const auto& row : rs.rows) {
    FieldMapRow r;
    r.filename = cell(row, file);
    r.nfield = std::atoi(cell(row, number).c_str());
    r.cpdffield = cell(row, field);
    r.coutputfield = cell(row, output);
    map.rows_.push_back(std::move(r));
  }
  return map;
}

FieldMap FieldMap::read(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  try {
    return parse(readBytes(file));
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::XmlParse) throw;
    throw rt::Error::withMessage(rt::err::XmlParse, "The field map " + fs::absolute(file, ec).string() + " is damaged: " + e.message(),
                                 file.string());
  }
}

// Ignores the rows the file holds for the form, unlike a caller of mergeForm, who can build on
// them.
FieldMap FieldMap::saveForm(const fs::path& file, std::string_view form, const std::vector<FieldMapRow>& rows,
                            bool indented) {
  return mergeForm(file, form, [&](const std::vector<FieldMapRow>&) { return rows; }, indented);
}

FieldMap FieldMap::mergeForm(const fs::path& file, std::string_view form, const FormRows& rows, bool indented,
                             bool replaceDamaged) {
  // Must come before the read: a save by someone else between read and write would otherwise be
  // lost. It lasts until the function is left, also by an exception from `rows`.
  const MapLock lock(file);
  FieldMap now;
  try {
    now = read(file);
  } catch (const rt::Error& e) {
    // When the error is passed over, `now` is still the empty map, because read threw before the
    // assignment.
    if (e.number() != rt::err::XmlParse || !replaceDamaged) throw;
  }
  // The callback gets a copy of the form's rows and finishes before replaceForm alters the map.
  now.replaceForm(form, rows(now.rowsOf(form)));
  rt::writeFileBeside(file, now.toXml(indented));
  return now;
}

}  // namespace output
