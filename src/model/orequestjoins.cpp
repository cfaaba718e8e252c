// The request object's data sources and join lines: counting the tables, recomputing the join lines
// through its join-path builder, and clearing them.

#include <optional>

#include "model/cbuildjoins.h"
#include "model/crqstfilter.h"
#include "model/crqstfltline.h"
#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/crqstsorts.h"
#include "model/keepselection.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "query/fromlist.h"
#include "query/joinlines.h"
#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace model {

namespace {

using namespace requestvalues;

// A join line as its values, for telling recomputed lines from the held ones.
constexpr const char* kJoinLineProperties[] = {"Condition", "Where",      "Level",      "TLevel",
                                               "Alias1",    "Alias2",     "Key1",       "Key2",
                                               "Master",    "OuterJoin1", "OuterJoin2", "Operand",
                                               "Concat",    "File1",      "File2",      "SibOrd"};

// Flattens the collection to sixteen strings per line, in line order, so two results compare equal
// only when the same lines stand in the same order. Trailing blanks of text values do not count as
// a difference.
std::vector<std::string> joinLineValues(const crqstjoins& joins) {
  std::vector<std::string> out;
  for (const rt::ObjectRef& line : joins.lines())
    for (const char* p : kJoinLineProperties) {
      // A fresh value for each property: one the line does not answer stays undefined and adds an
      // empty string, which keeps the sixteen positions aligned.
      rt::Value v;
      line->getProperty(p, v);
      out.push_back(v.isText() ? trimmedRight(v.asString())
                    : v.isNumeric() ? std::to_string(v.asNumber())
                    : v.type() == rt::Type::Logical ? (v.asLogical() ? "T" : "F")
                                                    : std::string());
    }
  return out;
}

// The current row of a work area as private values of the caller's frame, one per field.
void scatterPrivate(rt::WorkArea& area) {
  rt::Names& names = rt::current().names();
  const auto& fields = area.table().fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string name = rt::chars::lower(fields[i].name);
    // Declaring first makes the assignment land in the caller's frame and not in a variable of the
    // same name further out.
    names.declarePrivate(name);
    names.assign(name, area.get(static_cast<int>(i)));
  }
}

}  // namespace

// Gathers the distinct Alias1 of the column items, then of the sorts, then of the record filter
// lines. Group filter lines are not read. An item without an alias adds nothing.
void orequest::updatedatasourcecount() {
  const double old = DataSourceCount;
  aDataSources.clear();
  auto add = [&](const rt::ObjectRef& item) {
    if (!item) return;
    std::string alias = trimmedRight(textProperty(item, "Alias1"));
    if (alias.empty()) return;
    for (const std::string& known : aDataSources)
      if (sameName(known, alias)) return;
    aDataSources.push_back(alias);
  };
  if (columns_)
    for (size_t i = 1; i <= columns_->Count(); ++i)
      if (auto c = columns_->column(i)) add(c->DataItem());
  if (sorts_)
    for (const rt::ObjectRef& line : sorts_->lines()) add(objectProperty(line, "DataItem"));
  if (filters_)
    for (const rt::ObjectRef& line : filters_->lines())
      if (auto f = std::dynamic_pointer_cast<crqstfltline>(line)) add(f->dataItem());
  // When no alias is found the former count stays, so the comparison below sees no change and the
  // held lines are not cleared for that reason.
  if (!aDataSources.empty()) DataSourceCount = static_cast<double>(aDataSources.size());
  if (aDataSources.empty()) aDataSources.assign(1, std::string());
  // A former count of 0 means nothing was counted yet. So 0 to 2 recomputes the lines and 2 to 2
  // verifies them, while 2 to 3 clears them; they are then built by a later call that finds the
  // count unchanged.
  if (old != 0 && old != DataSourceCount)
    resetjoins();
  else
    verifyjoins();
}

void orequest::resetjoins() {
  if (!joins_) return;
  while (joins_->Count() > 0) joins_->remove(n(1));
  set("ModifiedJoins", b(false));
  // Runs after the collection is empty, so that the join_ group is rebuilt from no lines.
  savejoins();
}

void orequest::verifyjoins() {
  if (!joins_) return;
  const size_t held = joins_->Count();
  // The user's lines are kept only while there are some: with ModifiedJoins set and no line held,
  // the work goes on.
  if (flag("ModifiedJoins") && held > 0) return;
  // Fewer than two tables need no join. Lines still held for such a request do go through the
  // builder, so that old ones are replaced.
  if (held == 0 && DataSourceCount < 2) return;

  KeepSelection keep;
  rt::Session& s = rt::session();
  rt::Names& names = rt::current().names();
  const std::vector<std::string> before = joinLineValues(*joins_);
  bool changed = false;
  {
    // The private values declared below last until this block closes, so the request's row and the
    // working values do not leak into the caller's names.
    auto frame = names.pushFrame();
    // The report set's row and the request's row as private pf_ and rq_ values, and the builder's
    // working values.
    if (rt::WorkArea* prefs = s.find("_VXPREFS"); prefs && prefs->used() && !prefs->eof()) scatterPrivate(*prefs);
    bool hasRow = false;
    if (rt::WorkArea* area = requestArea()) {
      const uint32_t former = area->eof() ? 0 : area->recno();
      bool on = !lAdding() && nRec() >= 1 && nRec() <= area->table().recordCount();
      if (on) area->goTo(nRec());
      // The stored row number may now stand on another request, so the name decides. On a mismatch
      // the table is searched from row 1 for an undeleted row of that name; without one, hasRow
      // stays false.
      if (on && !sameName(textValue(area->get("rq_name")), text("RequestName"))) {
        on = false;
        const int field = area->table().fieldIndex("rq_name");
        for (uint32_t r = 1, rows = area->table().recordCount(); r <= rows && !on && field >= 0; ++r) {
          area->goTo(r);
          on = !area->deleted() && sameName(textValue(area->get(field)), text("RequestName"));
        }
      }
      if (on) {
        scatterPrivate(*area);
        hasRow = true;
      }
      if (former) area->goTo(former);
    }
    auto working = [&](const char* name, rt::Value v) {
      names.declarePrivate(name);
      names.assign(name, std::move(v));
    };
    // Looks a name up only when the row was scattered. Otherwise an rq_ value of an outer frame,
    // perhaps of another request, could be taken for this one's, so the fallback is used.
    auto rowValue = [&](const char* name, const rt::Value& fallback) {
      const rt::Variable* v = hasRow ? names.find(name) : nullptr;
      return v && !v->isArray() ? v->value : fallback;
    };
    working("btnOkCan", t(""));
    working("lljoinchg", rowValue("rq_modjoin", b(false)));
    working("wasmodjoin", rowValue("rq_modjoin", b(false)));
    working("lladvsql", rowValue("rq_advsql", value("AdvancedSQL")));
    working("llforcepl", rowValue("rq_forcepl", value("ForcePL")));
    working("lnJnStyle", rowValue("rq_jnstyle", value("JoinStyle")));
    working("edtJoinDesc", t(""));
    working("edtJoinCond", t(""));
    working("lljoinreset", b(false));

    query::vxcjoins();
    query::FromListScope fromList;
    appendCheckText("Updating joins for " + trimmedRight(text("RequestName")) + " on " +
                    rt::ttoc(rt::current().clock().now(), rt::current().sets()) + "\r");

    auto builder = std::make_shared<cbuildjoins>();
    builder->setKelvane(oKelvane());
    builder->setRequest(shared_from_this());
    builder->RequestName = text("RequestName");
    builder->oCurrentPreference = objectProperty(oKelvane(), "Preference");
    builder->cJoinAlias = "_VXJOINS";
    try {
      builder->getjoinstring(true, static_cast<int>(DataSourceCount), false, true);
    } catch (const rt::Error&) {
      // The lines are rebuilt from whatever rows the builder left.
    }

    // The held lines are replaced only when the builder left its cursor open. Without the cursor
    // they stay as they are, and the comparison at the end finds no change.
    if (rt::WorkArea* lines = s.find(query::kJoinLinesAlias); lines && lines->used()) {
      while (joins_->Count() > 0) joins_->remove(n(1));
      // Line numbers in the collection follow this order, and joinLineValues compares by position,
      // so another order would count as a change.
      rt::setOrder(*lines, "treelevel");
      auto text = [&](const char* field) { return t(trimmedRight(textValue(lines->get(field)))); };
      for (lines->goTop(); !lines->eof(); lines->skip()) {
        joins_->additem();
        rt::ObjectRef line = joins_->line(joins_->Count());
        line->setProperty("TLevel", lines->get("treelevel"));
        line->setProperty("Alias1", text("alias1"));
        line->setProperty("Alias2", text("alias2"));
        line->setProperty("Level", lines->get("joinlevel"));
        line->setProperty("File1", text("alias1file"));
        line->setProperty("File2", text("alias2file"));
        line->setProperty("Key1", text("alias1key"));
        line->setProperty("Key2", text("alias2key"));
        line->setProperty("Condition", text("join_cond"));
        line->setProperty("Where", text("join_where"));
        line->setProperty("OuterJoin1", lines->get("leftjoin"));
        line->setProperty("OuterJoin2", lines->get("rightjoin"));
        line->setProperty("SibOrd", lines->get("siblingord"));
        line->setProperty("Operand", text("joinoprnd"));
        line->setProperty("Concat", text("joinconcat"));
      }
      s.close(lines->number());
    }
    // The builder can change these working values by name. They go back to the object while the
    // frame still holds them, and only when they started from the request's row.
    if (hasRow) {
      set("AdvancedSQL", names.value("lladvsql"));
      set("ForcePL", names.value("llforcepl"));
      set("JoinStyle", names.value("lnJnStyle"));
    }
    builder->release();
    // Compared inside the block but acted on after it, so that ed_change is assigned among the
    // caller's names, once the private frame is gone.
    changed = joinLineValues(*joins_) != before;
  }
  // The editor's change flag, only when the lines are not the ones the request held.
  if (changed) names.assign("ed_change", b(true));
}

}  // namespace model
