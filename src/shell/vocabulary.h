#pragma once
// vxmemloc: the text to show for one of the program's fixed vocabulary words (filter operators, aggregate
// names, request and output types, destinations, field types, queue statuses, group options) in the
// interface language `_intllang`. Stored values never change with the language; only what is shown does.
//
// The vocabulary is an ordered list of entries: a whole-word entry matches a word equal to its key, letter
// case included; a leading-part entry matches a word that begins with its key and keeps the rest of the
// word. The shipped display text of every entry is its key; a translated language enters its own texts.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class Vocabulary {
 public:
  enum class Match { WholeWord, LeadingPart };
  struct Entry {
    std::string key;
    Match match;
  };

  // The shipped entries, whole words first, each group in table order.
  static const std::vector<Entry>& entries();

  // Enters the display text of a key in a language. Languages are compared without regard to case and by
  // their first nine letters, as the columns of the vocabulary table name them.
  void translate(std::string_view language, std::string_view key, std::string text);
  // Reads the display texts of the vocabulary table: a table with the key in the field CKEY and one text
  // field per translated language, named "C" and the language ("CGERMAN"); an empty text keeps the
  // shipped one. Rows whose key is not a vocabulary word are passed over. Error 1 when the file is missing.
  void load(std::string_view tableFile);
  // The display text of an entry in a language: its translation, else its key.
  std::string display(std::string_view language, const Entry& entry) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> texts_;  // upper-case language -> key -> text
};

// The text to show for a word, never with trailing blanks. A word outside the vocabulary comes back as
// it is.
std::string vxmemloc(std::string_view word);

// A caption or text of a window in the interface language: its translation when the vocabulary has one,
// else the text itself (a window's texts are not all vocabulary words, so nothing is reported for them).
std::string vxtranslate(std::string_view text);

}  // namespace shell
