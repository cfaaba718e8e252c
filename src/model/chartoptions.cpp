/*
 * Writes chart settings as a run of tags, reads them back, and keeps that text in a marked block
 * inside program code. chartOptionsText produces the tags, and chartOptionsFromText reads them one
 * at a time through chartTag. findBlock locates the block for chartOptionsFromCode, which reads
 * it, and for withVxdashBlock, which replaces its text. graphContentText and graphContentFrom do
 * the same for a smaller pair of settings without a block. A saved code that is not in its list of
 * choices is ignored on reading, so the default stays.
 */
#include "model/chartoptions.h"

#include <cctype>
#include <utility>

namespace model {

namespace {

// Both words are searched for exactly as written here, capitals and single blanks included.
constexpr std::string_view kOpen = "TEXT TO VXDASH NOSHOW", kClose = "ENDTEXT";

// Where the block's enclosed text starts and ends (the end is the closing line's start, or the end of
// the code when the block was never closed); none without a block.
struct BlockSpan {
  size_t open, start, end;
  bool closed;
};
std::optional<BlockSpan> findBlock(std::string_view code) {
  const size_t open = code.find(kOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t start = open + kOpen.size();
  for (size_t at = code.find(kClose, start); at != std::string_view::npos; at = code.find(kClose, at + 1)) {
    // Only a line of its own closes the block, so a title that holds the word does not.
    if (at > start && (code[at - 1] == '\r' || code[at - 1] == '\n')) return BlockSpan{open, start, at, true};
  }
  return BlockSpan{open, start, code.size(), false};
}

// Escaping leaves the letters of the closing word as they are, so a title with a line break before
// "ENDTEXT" would end the block early in findBlock. Each break character becomes one blank, so a
// CR LF pair gives two.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// A number from its leading digits; none when the value does not begin with a digit.
std::optional<long> leading(std::string_view s) {
  // "12 px" gives 12, while "-1" and an empty text give none.
  const std::string t = trimmed(s);
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return std::nullopt;
  long n = 0;
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
    // Stopping at the cap, 16777215, keeps a long run of digits from overflowing n.
    if (n > 0xFFFFFFL) return 0xFFFFFFL;
  }
  return n;
}

// A title as it stands in the text: on one line, with the three markup characters as entities.
std::string escaped(const std::string& title) {
  // Without the entities, a title that contains the text of a closing tag would be cut short by
  // chartTag. Working character by character means the "&" of an entity just written is not
  // escaped again.
  std::string out;
  for (char c : oneLine(title)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The three entities turned back; any other "&" (an older text's) stays as it is.
std::string unescaped(std::string_view s) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string out;
  for (size_t at = 0; at < s.size(); ++at) {
    bool turned = false;
    if (s[at] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (s.substr(at).starts_with(entity)) {
          out += c;
          // Together with the loop's own step this moves just past the entity. The character it
          // produced is not looked at again, so a title that itself spelled out an entity comes
          // back as it was typed.
          at += entity.size() - 1;
          turned = true;
          break;
        }
      }
    }
    if (!turned) out += s[at];
  }
  return out;
}

bool holds(const std::vector<ChartChoice>& list, long value) {
  for (const ChartChoice& c : list)
    if (c.value == value) return true;
  return false;
}

}  // namespace

const std::vector<ChartChoice>& chartTypeChoices() {
  // These numbers are what the saved text holds, and reading checks against them. Changing one
  // alters what existing texts mean, and removing one makes them fall back to the default type.
  static const std::vector<ChartChoice> list{
      {"None", 0},           {"Pie", 1},         {"Donut", 2},           {"Full Columns", 3},
      {"Points", 4},         {"Line", 5},        {"Area", 6},            {"Columns", 7},
      {"Multiple Columns", 8}, {"Stacked Columns", 9}, {"Stacked Area", 10}, {"3D Bars", 11},
      {"Bars", 12},          {"Multiple Bars", 13}, {"Stacked Bars", 14}, {"Full Stacked Bars", 15},
      {"Full Stacked Area", 16}, {"Paired Bars", 17}};
  return list;
}

const std::vector<ChartChoice>& legendChoices() {
  // The order is for display and differs from the codes: "Left - Center" stands third but is saved
  // as 11. Use the value, not the position in the list.
  static const std::vector<ChartChoice> list{
      {"None", 0},           {"Left - Top", 1},     {"Left - Center", 11}, {"Left - Bottom", 2},
      {"Right - Top", 3},    {"Right - Center", 12}, {"Right - Bottom", 4}, {"Top - Left", 5},
      {"Top - Center", 6},   {"Top - Right", 7},    {"Bottom - Left", 8},  {"Bottom - Center", 9},
      {"Bottom - Right", 10}};
  return list;
}

const std::vector<ChartChoice>& colorStyleChoices() {
  // The codes have a gap: 2 is not a choice, so a saved ColorType of 2 leaves the default in
  // place.
  static const std::vector<ChartChoice> list{{"Primary", 0}, {"Gradient", 3}, {"Custom", 1}};
  return list;
}

std::string chartOptionsText(const ChartOptions& o) {
  std::string out = "<ChartOptions>";
  auto tag = [&](const char* name, const std::string& value) {
    out += std::string("<") + name + ">" + value + "</" + name + ">";
  };
  auto flag = [](bool on) { return std::string(on ? "Yes" : "No"); };
  tag("ChartType", std::to_string(o.chartType));
  tag("LegendPosition", std::to_string(o.legendPosition));
  tag("ColorType", std::to_string(o.colorType));
  tag("CategoryTitle", escaped(o.categoryTitle));
  tag("ValueTitle", escaped(o.valueTitle));
  tag("SubTitle", escaped(o.subTitle));
  tag("ShowTips", flag(o.showTips));
  tag("ShowValues", flag(o.showValues));
  tag("ShowLegend", flag(o.showLegend));
  tag("ShowIn3D", flag(o.showIn3D));
  tag("StartColor", std::to_string(o.startColor));
  return out + "</ChartOptions>";
}

std::string chartTag(std::string_view options, std::string_view tag) {
  // The angle brackets are part of the search, so a name does not match a longer one that begins
  // with it. A missing tag, an unclosed one and an empty one all return an empty text, and callers
  // cannot tell them apart.
  const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
  size_t start = options.find(open);
  if (start == std::string_view::npos) return {};
  start += open.size();
  const size_t end = options.find(close, start);
  if (end == std::string_view::npos) return {};
  return unescaped(options.substr(start, end - start));
}

ChartOptions chartOptionsFromText(std::string_view text) {
  ChartOptions o;
  auto tag = [&](std::string_view name) { return chartTag(text, name); };
  auto choose = [&](std::string_view name, const std::vector<ChartChoice>& list, int& into) {
    const std::optional<long> v = leading(tag(name));
    // A ChartType of 18, for example, is not in the list, so the field keeps the value
    // ChartOptions starts with.
    if (v && holds(list, *v)) into = static_cast<int>(*v);
  };
  choose("ChartType", chartTypeChoices(), o.chartType);
  choose("ColorType", colorStyleChoices(), o.colorType);
  choose("LegendPosition", legendChoices(), o.legendPosition);
  auto flag = [&](std::string_view name, bool& into) {
    const std::string v = tag(name);
    // An empty or missing tag keeps the default; otherwise only a text beginning with "Yes" in
    // this spelling switches the flag on.
    if (!v.empty()) into = v.starts_with("Yes");
  };
  flag("ShowTips", o.showTips);
  flag("ShowValues", o.showValues);
  flag("ShowLegend", o.showLegend);
  flag("ShowIn3D", o.showIn3D);
  // Unlike the choices and flags, a title is assigned even when its tag is missing, and is then
  // empty.
  o.categoryTitle = tag("CategoryTitle");
  o.valueTitle = tag("ValueTitle");
  o.subTitle = tag("SubTitle");
  o.startColor = leading(tag("StartColor")).value_or(255);
  return o;
}

ChartOptions chartOptionsFromCode(std::string_view code) {
  const std::optional<std::string> block = vxdashBlock(code);
  // Returning here gives the defaults of ChartOptions itself, not the empty titles and the start
  // color 255 that chartOptionsFromText would set for a blank text.
  if (!block || trimmed(*block).empty()) return ChartOptions{};
  return chartOptionsFromText(*block);
}

// No value means the code has no block; an empty text means that the block is there with nothing
// in it.
std::optional<std::string> vxdashBlock(std::string_view code) {
  const std::optional<BlockSpan> b = findBlock(code);
  if (!b) return std::nullopt;
  return std::string(code.substr(b->start, b->end - b->start));
}

std::string withVxdashBlock(std::string_view code, std::string_view options) {
  const std::string text = oneLine(std::string(options));
  const std::optional<BlockSpan> b = findBlock(code);
  // The CR before the closing word is needed, since findBlock accepts that word only at the start
  // of a line.
  if (!b) return std::string(code) + "\r" + std::string(kOpen) + "\r\n" + text + "\r" + std::string(kClose) + "\r";
  // An empty block is filled where it stands, and a block never closed is closed, so that the code keeps
  // exactly one block and a reader finds the new options.
  std::string out(code.substr(0, b->start));
  // The old text's line breaks lie between start and end and are dropped with it, so repeated
  // saves add no blank lines. For a block never closed, end is the end of the code, so everything
  // after the opening words is replaced.
  out += "\r\n" + text + "\r\n";
  if (b->closed)
    out += code.substr(b->end);
  else
    out += std::string(kClose) + "\r";
  return out;
}

std::string graphContentText(bool showValues, std::optional<int> legendPosition) {
  std::string out = std::string("<ShowValues>") + (showValues ? "Yes" : "No") + "</ShowValues>";
  // Without a position the tag is left out, and graphContentFrom then keeps the value GraphContent
  // starts with.
  if (legendPosition) out += "<LegendPosition>" + std::to_string(*legendPosition) + "</LegendPosition>";
  return out;
}

GraphContent graphContentFrom(std::string_view text) {
  GraphContent content;
  if (const std::string v = chartTag(text, "ShowValues"); !v.empty()) content.showValues = v.starts_with("Yes");
  // The code must begin with a digit and be one of the legend choices; 13, for example, is
  // ignored.
  if (const std::optional<long> code = leading(chartTag(text, "LegendPosition")); code && holds(legendChoices(), *code))
    content.legendPosition = static_cast<int>(*code);
  return content;
}

}  // namespace model
