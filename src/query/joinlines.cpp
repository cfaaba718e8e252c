/*
 * Builds the VXCJOINS cursor from two fixed tables: the field list and the tag list. The requested
 * names are checked first and then act as a filter over the field list. That check comes before
 * the session is touched, so an unknown name leaves an already open cursor in place.
 */
#include "query/joinlines.h"

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"

namespace query {
namespace {

// Memo and general fields are listed without a width and keep 0.
rt::FieldDef field(const char* name, char type, int width = 0) {
  rt::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  return f;
}

// The needs list is kept by hand beside the key: a field added to a key must be added there too,
// or the tag is attempted on a cursor lacking it.
struct TagSpec {
  const char* name;
  const char* key;
  std::vector<const char*> needs;
};

const std::vector<TagSpec>& tags() {
  static const std::vector<TagSpec> list = {
      {"join", "alias1+alias2", {"ALIAS1", "ALIAS2"}},
      {"joinalias1", "ALLTRIM(STR(joinlevel))+alias1", {"JOINLEVEL", "ALIAS1"}},
      {"alias1sib", "alias1", {"ALIAS1"}},
      {"treelevel", "treelevel", {"TREELEVEL"}},
  };
  return list;
}

}  // namespace

const std::vector<rt::FieldDef>& joinLineFields() {
  static const std::vector<rt::FieldDef> list = {
      field("ALIAS1", 'C', 48),      field("ALIAS2", 'C', 48),      field("ALIAS1FILE", 'M'),
      field("ALIAS2FILE", 'M'),      field("JOIN_COND", 'M'),       field("JOIN_WHERE", 'M'),
      field("ALIAS1KEY", 'M'),       field("ALIAS2KEY", 'M'),       field("LEFTJOIN", 'L', 1),
      field("RIGHTJOIN", 'L', 1),    field("TREELEVEL", 'N', 2),    field("JOINCONCAT", 'C', 4),
      field("JOINOPRND", 'C', 10),   field("JOINDIODE", 'L', 1),    field("SIBLINGORD", 'N', 2),
      field("JOINLEVEL", 'N', 2),    field("JOINDESC", 'M'),        field("ALIAS1LONG", 'C', 125),
      field("ALIAS2LONG", 'C', 125), field("ALIAS1DESC", 'C', 125), field("ALIAS2DESC", 'C', 125),
      field("G_IMG", 'G'),
  };
  return list;
}

rt::WorkArea& vxcjoins(const std::vector<std::string>& wanted) {
  std::vector<rt::FieldDef> fields;
  std::vector<std::string> names;
  // The comparisons below are exact and the list is in upper case, so " alias1" must become
  // "ALIAS1" here.
  for (const std::string& w : wanted) names.push_back(rt::chars::upper(rt::chars::trim(w)));
  for (const std::string& n : names) {
    bool known = false;
    for (const rt::FieldDef& f : joinLineFields()) known = known || f.name == n;
    if (!known) throw rt::Error::withMessage(rt::err::InvalidArgument, "VXCJOINS has no field " + n + ".");
  }
  // Looping over the list, not the request, makes duplicates harmless: {"alias2", "alias1",
  // "ALIAS2"} gives ALIAS1, ALIAS2.
  for (const rt::FieldDef& f : joinLineFields()) {
    bool take = names.empty();
    for (const std::string& n : names) take = take || f.name == n;
    if (take) fields.push_back(f);
  }

  rt::Session& s = rt::session();
  const int former = s.selected();
  if (rt::WorkArea* open = s.find(kJoinLinesAlias)) s.close(open->number());
  rt::WorkArea& area = s.createCursor(std::string(kJoinLinesAlias), fields);
  for (const TagSpec& tag : tags()) {
    bool complete = true;
    // With only ALIAS1 requested, alias1sib is the one tag built.
    for (const char* need : tag.needs) complete = complete && area.table().fieldIndex(need) >= 0;
    if (!complete) continue;
    rt::IndexOnOptions options;
    options.tag = tag.name;
    rt::indexOn(area, tag.key, options);
  }
  area.setOrder({});
  // The selection goes back to where it was, unless that was the cursor's own, now new, work area.
  if (former != area.number()) s.select(former);
  // The next call closes this area, so callers must not keep the reference across it.
  return area;
}

}  // namespace query
