#pragma once
// rt::Names: the named values of a program run, as the xBase language sees them.
//
// Publics are visible everywhere. Each routine runs in a frame: a PRIVATE declared in a frame hides an
// outer value of the same name until the frame ends, and is visible to the routines it calls; a LOCAL is
// visible only in its own frame. Assigning to a name that nothing declares creates a private of the
// current frame. Names are case-insensitive.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace rt {

enum class Scope { Public, Private, Local };

// What a name holds: a value or an array.
struct Variable {
  Value value;
  std::shared_ptr<Array> array;  // set when the name is an array
  bool isArray() const noexcept { return array != nullptr; }
};

class Names {
 public:
  // Ends its frame when destroyed: every private and local declared in it is released and the outer
  // values of the same names are visible again.
  class Frame {
   public:
    explicit Frame(Names* names) : names_(names) {}
    Frame(Frame&& o) noexcept : names_(o.names_) { o.names_ = nullptr; }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    Frame& operator=(Frame&&) = delete;
    ~Frame();

   private:
    Names* names_;
  };

  Names();

  [[nodiscard]] Frame pushFrame();
  size_t depth() const noexcept { return frames_.size() - 1; }

  // The variable a name reaches from the current frame, or nullptr.
  Variable* find(std::string_view name);
  const Variable* find(std::string_view name) const;
  bool exists(std::string_view name) const { return find(name) != nullptr; }
  Scope scopeOf(std::string_view name) const;  // of the visible variable; Private when there is none

  // The value of a name: error 12 when no such name is visible (an array name answers its first element).
  const Value& value(std::string_view name) const;
  // Assigns to the visible variable (every element of an array), or creates a private of the current frame.
  void assign(std::string_view name, Value v);

  // PUBLIC, PRIVATE and LOCAL. A new public or local holds .F.; a new private holds nothing until assigned.
  void declarePublic(std::string_view name);
  void declarePrivate(std::string_view name);
  void declareLocal(std::string_view name);

  // DIMENSION: redimensions the visible array, or makes the name an array (a private of the current frame
  // unless it is already declared in this frame or visible as a public or local).
  Array& dimension(std::string_view name, size_t rows, size_t cols = 0);
  // The array a name holds: error 176 when it holds a value, 12 when it does not exist.
  Array& array(std::string_view name);

  // RELEASE name, and RELEASE ALL LIKE pattern (wildcards * and ?); `except` releases the others.
  void release(std::string_view name);
  void releaseLike(std::string_view pattern, bool except = false);
  // RELEASE ALL LIKE for a routine that reads a family again: a visible private of a routine's frame is
  // emptied where it was declared, so that it keeps hiding the outer values of its name (as a fresh
  // PRIVATE does) and what is assigned to it next lands in that frame again; others are released.
  void emptyLike(std::string_view pattern);

  // Names visible from the current frame that match a pattern, in upper case and sorted.
  std::vector<std::string> visible(std::string_view pattern = "*") const;

  // A whole family of values (for example "flt_*") as one memo text, and back again. Restoring adds the
  // group's values: names in the group are replaced, others are kept. A damaged text restores nothing.
  std::string saveGroup(std::string_view pattern) const;
  void restoreGroup(std::string_view text);

  // Wildcard match of a name against a pattern, case-insensitive.
  static bool like(std::string_view pattern, std::string_view name);

 private:
  struct Entry {
    Scope scope;
    size_t frame;
    bool defined;
    Variable var;
  };
  Entry* findEntry(std::string_view name);
  const Entry* findEntry(std::string_view name) const;
  Entry& create(std::string_view name, Scope scope);
  void popFrame();

  std::unordered_map<std::string, std::vector<Entry>> table_;
  std::vector<std::vector<std::string>> frames_;  // per frame, the names declared in it
};

// Upper-case ASCII copy of a name, the form names are keyed by.
std::string upperName(std::string_view name);

}  // namespace rt
