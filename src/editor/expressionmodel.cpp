/*
 * Keeps an expression together with parallel lists that describe it in plain words, as snapshots
 * and as sample pieces, and derives the shown text from them. A building step goes GetOperator,
 * setRealExpression, RecordStep, in that order, because GetOperator saves the text from before the
 * join and RecordStep snapshots the text after it. Opening goes through GetExpression, which
 * splits existing text into words instead. Both paths fill steps_, whose counts tell Undo how much
 * to pop, and both end in ShowExpression, which rebuilds the cached box and sample.
 */
#include "editor/expressionmodel.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "model/syscollections.h"
#include "model/vxapplication.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"

namespace editor {

namespace {

namespace chars = rt::chars;

// An empty string counts as blank too, so callers that care about the difference test for empty
// first.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// An entry that, trimmed and in lower case, begins with "followed by".
bool followedBy(const std::string& s) {
  return chars::lower(chars::trim(s)).rfind("followed by", 0) == 0;
}

// The trailing space is part of the match, since the plain text under construction ends its
// phrases with one.
bool endsWithFollowedBy(const std::string& s) {
  static const std::string tail = "followed by ";
  return s.size() >= tail.size() && chars::lower(s.substr(s.size() - tail.size())) == tail;
}

// The joining words are left out when the result already ends with them: after "Name " two spaces
// give "followed by 2 spaces ", after "Name followed by " just "2 spaces ".
std::string spacePhrase(const std::string& result, int spaces) {
  std::string phrase = endsWithFollowedBy(result) ? "" : "followed by ";
  phrase += std::to_string(spaces) + " space" + (spaces == 1 ? "" : "s") + " ";
  return phrase;
}

bool operatorChar(char c) { return c == '(' || c == ')' || c == '+' || c == '-' || c == '*' || c == '/'; }

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

}  // namespace

ExpressionModel::ExpressionModel() : lookup(dictionaryItemName) { reset(); }

// Function texts must be in upper case, because GetExpression compares them with names taken from
// the upper-cased expression.
const std::vector<ExpressionModel::ParseWord>& ExpressionModel::AddExpr() {
  static const std::vector<ParseWord> table = {
      {" ", "(", false},
      {" ", ")", false},
      {"plus", "+", false},
      {"minus", "-", false},
      {"times", "*", false},
      {"divided by", "/", false},
      {"Force to Upper Case", "UPPER", true},
      {"Force to Lower Case", "LOWER", true},
      {"Day of Week for", "CDOW", true},
      {"Month Name for", "CMONTH", true},
      {"Year of", "YEAR", true},
      {"Month of", "MONTH", true},
  };
  return table;
}

char ExpressionModel::type() const {
  return DataType.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(DataType[0])));
}

// The single empty entry keeps back() valid for the first RecordStep and is the floor at which
// Undo stops popping. The held expression is not touched; callers set it themselves.
void ExpressionModel::reset() {
  aEnglishFields.assign(1, "");
  aRealExpr.assign(1, "");
  aSamples.assign(1, "");
  steps_.clear();
  joinPending_ = false;
  unreadable_ = false;
}

void ExpressionModel::setRealExpression(std::string text) {
  expression_ = std::move(text);
  ShowExpression();
}

void ExpressionModel::ClearAll() {
  reset();
  round = false;
  // The type is set before the expression because the assignment below redraws, and the sample
  // depends on the type.
  DataType = "C";
  setRealExpression("");
}

// An empty expression or one ending in + - * / needs no join, so "A+ " returns false while "A"
// returns true. After true, RecordStep must follow: it counts the entries pushed here into its
// step, and without that Undo would pop too few.
bool ExpressionModel::GetOperator() {
  const std::string& e = expression_;
  bool join;
  if (e.empty()) {
    join = false;
  } else if (blank(e)) {
    join = true;
  } else {
    std::string_view t = chars::trimRight(e);
    char last = t.back();
    join = !(last == '+' || last == '-' || last == '*' || last == '/');
  }
  if (join) {
    aEnglishFields.push_back(type() == 'C' ? " followed by " : " ");
    aRealExpr.push_back(e);
    aSamples.push_back(" ");
    joinPending_ = true;
    joinBefore_ = e;
  }
  return join;
}

void ExpressionModel::RecordStep(const std::string& entry, const std::string& samplePiece, bool hasSample,
                                 const std::string& sampleText) {
  Step step;
  if (joinPending_) {
    step.before = joinBefore_;
    step.entries = 1;
    step.pieces = 1;
    step.sampleText = "+";
    joinPending_ = false;
  } else {
    // Works without a join because the list never loses its first entry; for the first step after
    // a reset this is the empty string.
    step.before = aRealExpr.back();  // the expression as the previous step left it
  }
  aEnglishFields.push_back(entry);
  aRealExpr.push_back(expression_);
  ++step.entries;
  if (hasSample) {
    aSamples.push_back(samplePiece);
    ++step.pieces;
  }
  step.sampleText += sampleText;
  steps_.push_back(std::move(step));
  ShowExpression();
}

void ExpressionModel::GetExpression(const std::string& text) {
  reset();
  expression_ = text;
  // Words are cut from the upper-cased copy, so quoted text and the names passed to lookup are in
  // upper case as well.
  std::string e = chars::upper(text);
  std::vector<std::string> words;
  std::string pending;
  auto flush = [&] {
    std::string w(chars::trim(pending));
    if (!w.empty()) words.push_back(w);
    pending.clear();
  };
  auto describe = [](char c) {
    for (const auto& w : AddExpr())
      if (!w.function && w.text[0] == c) return w.description;
    return std::string(1, c);
  };
  // The next character after position i that is not a blank.
  auto nextNonBlank = [&](size_t i) {
    while (i < e.size() && e[i] == ' ') ++i;
    return i < e.size() ? e[i] : '\0';
  };
  int depth = 0;
  size_t i = 0;
  while (i < e.size()) {
    char c = e[i];
    if (c == '"' || c == '\'' || c == '[') {
      // A quoted text is one word; an unclosed one takes the rest of the expression.
      char close = c == '[' ? ']' : c;
      size_t end = e.find(close, i + 1);
      if (end == std::string::npos) {
        unreadable_ = true;
        end = e.size() - 1;
      }
      // Quoted characters are copied whole, so a "+" or "(" inside quotes neither splits a word
      // nor changes the depth.
      pending += e.substr(i, end - i + 1);
      i = end + 1;
    } else if (c == '-' && i + 1 < e.size() && e[i + 1] == '>' && !pending.empty() &&
               wordChar(pending.back())) {
      pending += "->";  // alias->field stays one word
      i += 2;
    } else if (operatorChar(c)) {
      flush();
      if (c == '(') ++depth;
      // Checked at once because the final depth can hide it: "A)(B" ends at depth 0 although its
      // brackets are out of order.
      if (c == ')' && --depth < 0) unreadable_ = true;
      words.push_back(describe(c));
      ++i;
    } else if (wordChar(c)) {
      // A whole name or number; a function word counts only when "(" follows it.
      size_t end = i;
      while (end < e.size() && wordChar(e[end])) ++end;
      std::string name = e.substr(i, end - i);
      const ParseWord* function = nullptr;
      // Text already pending means the name is the tail of a longer word, such as the field after
      // "->", and cannot be a function.
      if (chars::trim(pending).empty() && nextNonBlank(end) == '(')
        for (const auto& w : AddExpr())
          if (w.function && w.text == name) function = &w;
      if (function) {
        pending.clear();
        words.push_back(function->description);
      } else {
        pending += name;
      }
      i = end;
    } else {
      // Blanks, commas and comparison signs stay in the pending word, so "A = B" comes out as one
      // word.
      pending += c;
      ++i;
    }
  }
  flush();
  if (depth != 0) unreadable_ = true;

  for (std::string& w : words) {
    if (!lookup || blank(w)) continue;
    bool described = false;
    for (const auto& p : AddExpr())
      if (w == p.description) described = true;
    // Operator and function descriptions are skipped so that a data item can't replace them.
    if (described) continue;
    std::string name = lookup(w);
    if (!name.empty()) w = std::string(chars::trimRight(name));
  }
  for (const std::string& w : words) {
    aEnglishFields.push_back(w);
    aRealExpr.push_back(expression_);
    // Every word is a step of one entry and no sample piece whose earlier text is the whole
    // expression, so Undo on it shortens the plain wording and leaves the expression as it is.
    steps_.push_back(Step{expression_, 1, 0, ""});
  }
  ShowExpression();
}

bool ExpressionModel::readsAsItself() const {
  if (unreadable_) return true;
  std::string plain(chars::trim(GetPlainLanguage()));
  // "NAME" with no matching data item reads back as "NAME" and gives true; "A+B" reads "A plus B"
  // and gives false.
  return !plain.empty() && chars::upper(plain) == chars::upper(chars::trim(expression_));
}

// A joined step with a sample takes two entries and two pieces with it. The text is restored last,
// so that the redraw sees the shortened lists.
void ExpressionModel::Undo() {
  if (steps_.empty()) return;
  Step step = steps_.back();
  steps_.pop_back();
  joinPending_ = false;
  for (size_t k = 0; k < step.entries && aEnglishFields.size() > 1; ++k) {
    aEnglishFields.pop_back();
    aRealExpr.pop_back();
  }
  for (size_t k = 0; k < step.pieces && aSamples.size() > 1; ++k) aSamples.pop_back();
  setRealExpression(step.before);
}

const std::string& ExpressionModel::ShowExpression() {
  if (view == ExpressionView::PlainLanguage)
    box_ = GetPlainLanguage();
  else if (round)
    box_ = "ROUND(" + expression_ + "," + std::to_string(decimals) + ")";
  else
    box_ = expression_;
  sample_ = GetSample();
  return box_;
}

// Walks the entries with s counting blanks not yet written and p holding the previous entry.
// "Name", " followed by ", " ", " followed by ", "Surname" drops the first joining entry, counts
// one blank, then writes "followed by 1 space " ahead of the second joining entry.
std::string ExpressionModel::GetPlainLanguage() const {
  std::string r;
  std::string p;
  int s = 0;
  const size_t n = aEnglishFields.size();
  for (size_t i = 1; i <= n; ++i) {
    const std::string& e = aEnglishFields[i - 1];
    bool last = i == n;
    if (e.empty() || (i == 1 && blank(e))) continue;  // zero-length: P stays as it was
    bool isBlank = blank(e);
    if (isBlank && !last && (blank(p) || followedBy(p))) {
      ++s;
    } else if (!isBlank) {
      // With i counted from 1, aEnglishFields[i] is the next entry. A joining entry before a blank
      // is dropped because spacePhrase supplies those words, which lets a run of joined blanks add
      // up to "2 spaces".
      bool dropped = followedBy(e) && !last && blank(aEnglishFields[i]);
      if (!dropped) {
        if (s > 0 && blank(p) && i > 2) r += spacePhrase(r, s);
        r += std::string(chars::trimRight(e)) + " ";
        s = 0;
      }
    } else if (!last) {
      ++s;
      if (!blank(aEnglishFields[i])) {
        r += spacePhrase(r, s);
        s = 0;
      }
    } else {
      ++s;
      // While lFirstTime is set, a single blank at the very end is not mentioned; two or more are.
      if (!(lFirstTime && s < 2) && !blank(p)) {
        r += spacePhrase(r, s);
        s = 0;
      }
    }
    p = e;
  }
  if (round) r += " (rounded to " + std::to_string(decimals) + " decimals)";
  return r;
}

std::string ExpressionModel::GetSample() const {
  if (expression_.empty()) return {};
  rt::Settings& settings = rt::current().sets();
  switch (type()) {
    case 'N': {
      // The value of what the steps added, with each piece's sample in its place.
      std::string text;
      // Steps giving "12" and then "+" with "3" make "12+3", shown as 15. Words from an opened
      // expression add no text, so they alone yield no sample.
      for (const Step& step : steps_) text += step.sampleText;
      if (chars::trim(text).empty()) return {};
      try {
        rt::Value v = rt::evaluatePure(text);
        if (!v.isNumeric() || v.isNull()) return {};
        double d = v.asNumber();
        if (!std::isfinite(d)) return {};
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", std::round(d));
        // Rounding a value such as -0.4 prints "-0", which is shown as "0".
        return std::string(buf) == "-0" ? "0" : buf;
      } catch (const rt::Error&) {
        return {};
      }
    }
    case 'D': {
      for (const std::string& piece : aSamples) {
        if (blank(piece)) continue;
        // A zero day means the piece is no date, so the search goes on; if none converts, the
        // result is the zero date in the current format.
        if (int32_t day = rt::ctod(chars::trim(piece), settings)) return rt::dtoc(day, settings);
      }
      return rt::dtoc(0, settings);
    }
    default: {
      std::string out;
      // Blank pieces, including those pushed by joins, are skipped, and one space follows each
      // remaining piece: "John", " ", "Smith" gives "John Smith ".
      for (const std::string& piece : aSamples)
        if (!blank(piece)) out += std::string(chars::trimRight(piece)) + " ";
      return out;
    }
  }
}

std::string ExpressionModel::sampleLabel() const { return type() == 'N' ? "Result Sample" : "Sample"; }

// An empty result makes GetExpression keep the word as written, so a missing application,
// dictionary or item is not an error. SelectedKey is read after Find has succeeded.
std::string dictionaryItemName(const std::string& word) {
  model::vxapplication* app = model::runApplication();
  if (!app) return {};
  rt::Value items = app->getitems();
  if (items.type() != rt::Type::Object || !items.asObject()) return {};
  auto* dictionary = dynamic_cast<model::vodataitems*>(items.asObject().get());
  if (!dictionary || !dictionary->Find(word)) return {};
  rt::Value key = dictionary->SelectedKey();
  return key.isText() ? std::string(chars::trimRight(key.asString())) : std::string();
}

}  // namespace editor
