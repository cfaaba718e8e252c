#include "runtime/script/lines.h"

#include <cctype>

namespace rt::script {

namespace {

bool identChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Walks a text and tells for each position whether it is at the top level (outside quotes, brackets and
// parentheses). `[` opens a text only where an operand may start; after a name or `]`/`)` it is a subscript.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Moves past position i; returns whether position i itself was at the top level and outside quotes.
  bool step(size_t i) {
    char c = text_[i];
    quoted_ = quote_ != 0;
    if (quote_) {
      if (c == quote_) quote_ = 0;
      return false;
    }
    bool top = depth_ == 0;
    if (c == '"' || c == '\'') {
      quote_ = c;
      quoted_ = true;
      return false;
    }
    if (c == '[') {
      if (!operandBefore(i)) {
        quote_ = ']';
        quoted_ = true;
        return false;
      }
      ++depth_;
      return false;
    }
    if (c == '(') {
      ++depth_;
      return false;
    }
    if ((c == ')' || c == ']') && depth_ > 0) {
      --depth_;
      return false;
    }
    return top;
  }
  // Whether the position last stepped over was inside quotes (or was a quote).
  bool quoted() const noexcept { return quoted_; }

 private:
  bool operandBefore(size_t i) const {
    while (i > 0) {
      char p = text_[--i];
      if (p == ' ' || p == '\t') continue;
      return identChar(p) || p == ']' || p == ')';
    }
    return false;
  }
  std::string_view text_;
  bool quoted_ = false;
  char quote_ = 0;
  int depth_ = 0;
};

// The text of a line before a `&&` comment that stands outside quotes.
std::string_view withoutComment(std::string_view line) {
  Scanner sc(line);
  for (size_t i = 0; i < line.size(); ++i) {
    sc.step(i);
    if (!sc.quoted() && line[i] == '&' && i + 1 < line.size() && line[i + 1] == '&') return line.substr(0, i);
  }
  return line;
}

std::vector<std::string_view> physicalLines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    out.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

bool isCommentLine(std::string_view t) {
  if (t.empty()) return false;
  if (t[0] == '*') return true;
  if (t.size() >= 2 && t[0] == '&' && t[1] == '&') return true;
  std::string w = firstWord(t);
  return upper(w) == "NOTE";
}

}  // namespace

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isKeyword(std::string_view word, std::string_view keyword) {
  if (word.size() > keyword.size()) return false;
  if (word.size() < keyword.size() && word.size() < 4) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(word[i])) != keyword[i]) return false;
  return true;
}

std::string firstWord(std::string_view text) {
  std::string t = trim(text);
  size_t i = 0;
  while (i < t.size() && identChar(t[i])) ++i;
  return t.substr(0, i);
}

std::string afterWord(std::string_view text) {
  std::string t = trim(text);
  size_t i = 0;
  while (i < t.size() && identChar(t[i])) ++i;
  return trim(std::string_view(t).substr(i));
}

std::vector<SourceLine> splitLines(std::string_view text) {
  std::vector<std::string_view> lines = physicalLines(text);
  std::vector<SourceLine> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string t = trim(lines[i]);
    if (t.empty() || isCommentLine(t)) continue;
    SourceLine sl;
    sl.line = static_cast<int>(i) + 1;
    std::string joined = trim(withoutComment(t));
    // `;` at the end of a line continues the statement on the next one.
    while (!joined.empty() && joined.back() == ';' && i + 1 < lines.size()) {
      joined.pop_back();
      joined = trim(joined) + " " + trim(withoutComment(trim(lines[++i])));
    }
    if (!joined.empty() && joined.back() == ';') joined.pop_back();
    sl.text = trim(joined);
    if (upper(firstWord(sl.text)) == "TEXT") {
      // Everything up to ENDTEXT is raw text: no comments, no continuation.
      sl.isText = true;
      while (i + 1 < lines.size()) {
        std::string_view raw = lines[++i];
        if (isKeyword(upper(firstWord(raw)), "ENDTEXT") && trim(raw).size() == firstWord(raw).size()) {
          sl.closed = true;
          break;
        }
        sl.block.emplace_back(raw);
      }
    }
    if (!sl.text.empty()) out.push_back(std::move(sl));
  }
  return out;
}

size_t findWord(std::string_view text, std::string_view word, size_t from) {
  Scanner sc(text);
  for (size_t i = 0; i < text.size(); ++i) {
    bool free = sc.step(i);
    if (i < from || !free) continue;
    if (i > 0 && (identChar(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == '&')) continue;
    if (i + word.size() > text.size()) continue;
    if (i + word.size() < text.size() && identChar(text[i + word.size()])) continue;
    bool same = true;
    for (size_t k = 0; k < word.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(text[i + k])) == word[k];
    if (same) return i;
  }
  return std::string_view::npos;
}

std::vector<Clause> splitClauses(std::string_view text, const std::vector<std::string_view>& words) {
  struct Hit {
    size_t pos;
    std::string_view word;
  };
  std::vector<Hit> hits;
  Scanner sc(text);
  for (size_t i = 0; i < text.size(); ++i) {
    bool free = sc.step(i);
    if (!free || (i > 0 && (identChar(text[i - 1]) || text[i - 1] == '.' || text[i - 1] == '&'))) continue;
    for (std::string_view w : words) {
      if (i + w.size() > text.size() || (i + w.size() < text.size() && identChar(text[i + w.size()])))
        continue;
      bool same = true;
      for (size_t k = 0; k < w.size() && same; ++k)
        same = std::toupper(static_cast<unsigned char>(text[i + k])) == w[k];
      if (same) {
        hits.push_back({i, w});
        break;
      }
    }
  }
  std::vector<Clause> out;
  size_t start = 0;
  std::string key;
  for (const Hit& h : hits) {
    if (h.pos < start) continue;
    out.push_back({key, trim(text.substr(start, h.pos - start))});
    key = std::string(h.word);
    start = h.pos + h.word.size();
  }
  out.push_back({key, trim(text.substr(start))});
  return out;
}

std::vector<std::string> splitCommas(std::string_view text) {
  std::vector<std::string> out;
  Scanner sc(text);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (sc.step(i) && text[i] == ',') {
      out.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  std::string last = trim(text.substr(start));
  if (!last.empty() || !out.empty()) out.push_back(last);
  return out;
}

}  // namespace rt::script
