#pragma once
// ValueSource: the values of a pick list, read page by page as the list asks for them, so that a list over
// a large table never holds more than the rows shown so far. The values are the first column of a result:
//
//  - natively, a cursor that a SELECT ... INTO CURSOR made (or one that exists already): its records are
//    read a page at a time;
//  - remotely, a statement that runs on the open connection and stays open while its list is open: each
//    page is fetched from the driver as it is asked for (the connection's asynchronous fetch).
//
// Closing the source (or dropping the last reference to it) closes what it opened: its cursor, or the
// statement on the connection. A list model (ui::ValueListModel) shows a source; the combos, the pick
// lists and the In the List pickers all read their values through one.
//
//   auto source = shell::ValueSource::runNative("SELECT DISTINCT make_name FROM makes INTO CURSOR t", "t");
//   source->fetchMore();             // the first page
//   for (size_t i = 0; i < source->count(); ++i) show(source->text(i));

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

class ValueSource {
 public:
  static constexpr size_t kPageRows = 100;

  // Runs a native SELECT that makes the cursor `cursor`, in pure mode (what it evaluates has no effect);
  // the source owns the cursor and closes it. A failing statement raises its rt::Error.
  static std::shared_ptr<ValueSource> runNative(std::string_view statement, const std::string& cursor);
  // The values of a cursor that is open already (its field `field`, from 0), in record order. With `owned`
  // the source closes it when it closes.
  static std::shared_ptr<ValueSource> ofCursor(const std::string& cursor, bool owned = false, int field = 0);
  // Starts a statement on the connection `handle`; `name` is the source's name (the result's name). Any
  // other source still reading from the connection first reads its remaining rows, so that the connection
  // is free. Nothing (with the driver's message in `error`) when the statement fails at once.
  static std::shared_ptr<ValueSource> runRemote(int handle, const std::string& statement,
                                                const std::string& name, std::string& error);
  // A fixed list of values.
  static std::shared_ptr<ValueSource> ofValues(std::vector<rt::Value> values);

  ~ValueSource();
  ValueSource(const ValueSource&) = delete;
  ValueSource& operator=(const ValueSource&) = delete;

  const std::string& name() const noexcept { return name_; }
  bool remote() const noexcept { return handle_ > 0; }
  // The rows handed on so far, and whether more may follow.
  size_t count() const noexcept { return handed_; }
  bool canFetchMore() const;
  // Hands on up to `most` further rows; answers how many. A remote fetch that fails ends the list, with
  // the driver's message in error().
  size_t fetchMore(size_t most = kPageRows);
  // Hands on every remaining row.
  void fetchAll();
  // The rows read from the cursor or the connection so far (a remote page may be read ahead of the list).
  size_t fetched() const noexcept { return rows_.size(); }
  // A row handed on (from 0), and its text as a list shows it: text without trailing blanks, other
  // values as their text.
  const rt::Value& value(size_t row) const { return rows_.at(row); }
  std::string text(size_t row) const;
  // The width of the entries: the length of the last entry handed on (0 when none).
  size_t entryWidth() const;
  // The first row handed on whose text equals `text` (trailing blanks ignored); -1 when none.
  long find(std::string_view text) const;
  const std::string& error() const noexcept { return error_; }

  // The connection of a remote source (0 for a native one), and reading its remaining rows so that its
  // statement ends; the rows are handed on as the list asks for them.
  int connection() const noexcept { return open_ && !ended_ ? handle_ : 0; }
  void settle();

  // Closes what the source opened; the rows handed on stay readable. A source is open, and its name
  // taken, until it is closed, also when its remote statement has ended.
  void close();
  bool isOpen() const noexcept { return open_; }

 private:
  ValueSource() = default;
  size_t readNative(size_t most);
  bool readRemote();
  std::string name_;
  int handle_ = 0;      // the connection of a remote source
  bool owned_ = false;  // a native cursor the source closes
  int field_ = 0;       // the field of a native cursor that holds the values
  bool open_ = false;
  bool ended_ = false;  // every row has been read
  std::vector<rt::Value> rows_;
  size_t handed_ = 0;
  std::string error_;
};

// Whether a source of this name is open in this run (a remote result exists only in its source).
bool valueSourceOpen(std::string_view name);
// Reads to its end every open source on the connection, so that another statement can run on it.
void settleValueSources(int handle);

}  // namespace shell
