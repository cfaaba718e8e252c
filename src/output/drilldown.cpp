/*
 * Produces the pages of the drill-down viewer and runs linked requests. previewInViewer() starts a
 * new viewer through vxdrilldown(); later clicks arrive in followLink(), which leads either to
 * vxdrilldown() for a filtered page or to vxlink() for another request. vxlink() hides the
 * caller's request values in a private frame, raises "rq_linked" and starts VXREQRUN; under that
 * flag previewInViewer() adds its page to "thisviewer" instead of opening a new one. These steps
 * communicate through run-time variables, the page list and the selected work area, so the order
 * of setting and restoring them matters.
 */
#include "output/drilldown.h"

#include "layout/linkmarkup.h"
#include "model/requestgroups.h"
#include "output/common.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

rt::Names& names() { return rt::current().names(); }
std::string trim(std::string_view s) { return std::string(trimAll(s)); }

ViewerFactory& factory() {
  // A function-local static is built on first use, so a static initializer in another file can
  // install its factory whatever the initialization order.
  static ViewerFactory f;
  return f;
}

struct PageList {
  std::vector<DrillDownPage> rows;
};

// The result cursor of the run: run_resultcursor, else the cursor named after the request, else the
// selected one.
void selectResult() {
  rt::Session& s = rt::session();
  for (const std::string& alias : {trim(shell::textSetting("run_resultcursor")), trim(shell::textSetting("rq_name"))})
    if (!alias.empty())
      if (rt::WorkArea* a = s.find(alias)) {
        s.select(a->number());
        return;
      }
}

// The layout of the viewer's report, with the report folder in front.
rpt::ReportCommand layoutCommand(bool summary) {
  rpt::ReportCommand c;
  c.layout = shell::Addfrxpath(trim(shell::textSetting("tmp_frxname")));
  // The comparison is made in upper case, so "mail.lbx" and "MAIL.LBX" both run as labels; any
  // other name keeps the command's default kind.
  if (upper(c.layout).ends_with(".LBX")) c.kind = rpt::ReportCommand::Kind::Label;
  c.summary = summary;
  c.target = rpt::ReportCommand::Target::Preview;
  return c;
}

// Renders the layout over the selected cursor, with a row test laid over the cursor's own filter for the
// time of the run. Nothing when the layout cannot run (the message says why).
std::optional<rpt::Document> renderPage(const rpt::ReportCommand& command, std::function<bool()> rows = {}) {
  rt::WorkArea& a = rt::session().current();
  const rt::Condition former = a.filter();
  if (rows) {
    rt::Condition c;
    c.text = "drill-down rows";
    // The cursor's own test comes first, and the row test is evaluated only for rows that pass it.
    // An empty former test lets all rows through. Both are captured by value, since the filter
    // they came from is replaced on the next line.
    c.test = [former, rows] { return (!former.test || former.test()) && rows(); };
    a.setFilter(c);
  }
  try {
    rpt::Document doc = rpt::render(command);
    a.setFilter(former);
    // Rendering moves the row pointer. Going to the top after the filter is back lands on the
    // first row of the original filter, not of the narrowed one.
    a.goTop();
    return doc;
  } catch (const rt::Error& e) {
    a.setFilter(former);
    constexpr const char* kFailed = "The page could not be shown:";
    shell::msgsvcverify(kFailed, "OK", "The page could not be shown: %C1%", "stop.bmp");
    shell::msgsvc(Value::text(kFailed), Value::text(e.message()));
    return std::nullopt;
  }
}

void show(DrillDownViewer& viewer, rpt::Document doc, const rpt::ReportCommand& command, const std::string& caption) {
  viewer.toolMode = 2;
  // The page goes in before showModal(), which returns only when the user closes the window. A
  // viewer that is already visible is inside that call, so it just gains a tab.
  viewer.addPage(std::move(doc), command, caption);
  if (!viewer.visible()) viewer.showModal();
}

// The viewer's page captioned as the key (trimmed, any case), or 0.
int pageCaptioned(const DrillDownViewer& viewer, const std::string& key) {
  for (int p = 1; p <= viewer.pageCount(); ++p)
    if (upper(trim(viewer.pageCaption(p))) == upper(key)) return p;
  return 0;
}

bool listed(const std::string& key) {
  for (const auto& row : aDrillDown())
    if (upper(row.key) == upper(key)) return true;
  return false;
}

bool linkedRun() {
  const rt::Variable* v = names().find("rq_linked");
  // A variable that is missing, an array or not logical counts as "not linked".
  return v && !v->isArray() && v->value.type() == rt::Type::Logical && v->value.asLogical();
}

void setLinked(bool on) {
  // Public, so the flag does not vanish with a private frame. For the same reason vxlink() has to
  // clear it by hand on its way out.
  if (!names().exists("rq_linked")) names().declarePublic("rq_linked");
  names().assign("rq_linked", Value::logical(on));
}

// A private copy of a visible name, so that what the call changes goes when it returns.
void hide(const std::string& name) {
  const rt::Variable* outer = names().find(name);
  if (!outer) return;
  // Copied before the private is declared, because from then on the name leads to the new
  // variable.
  const rt::Variable copy = *outer;
  names().declarePrivate(name);
  names().assign(name, copy.value);
  rt::Variable* mine = names().find(name);
  if (!mine) return;
  if (copy.isArray())
    mine->array = std::make_shared<rt::Array>(*copy.array);
  else
    mine->value = copy.value;
}

std::shared_ptr<DrillDownViewer> viewerIn(const Value& v) {
  return v.type() == rt::Type::Object ? std::dynamic_pointer_cast<DrillDownViewer>(v.asObject()) : nullptr;
}

}  // namespace

bool DrillDownViewer::getProperty(std::string_view name, Value& out) const {
  const std::string n = upper(name);
  if (n == "PAGECOUNT") out = Value::number(pageCount());
  else if (n == "ACTIVEPAGE") out = Value::number(activePage());
  else if (n == "TOOLMODE") out = Value::number(toolMode);
  else if (n == "VISIBLE") out = Value::logical(visible());
  else return false;
  return true;
}

bool DrillDownViewer::setProperty(std::string_view name, const Value& v) {
  // Names match in any case. Only the active page and the tool mode can be written, and only with
  // a number; false tells the caller that nothing was set.
  const std::string n = upper(name);
  if (n == "ACTIVEPAGE" && v.isNumeric()) setActivePage(whole(v));
  else if (n == "TOOLMODE" && v.isNumeric()) toolMode = whole(v);
  else return false;
  return true;
}

ViewerFactory setViewerFactory(ViewerFactory f) {
  // After the swap the parameter holds the previous factory, which is what gets returned.
  std::swap(factory(), f);
  return f;
}

std::vector<DrillDownPage>& aDrillDown() { return rt::current().get<PageList>().rows; }

std::string pageKey(const std::string& value) {
  std::string key;
  for (char c : value)
    if (!(c == ' ' && !key.empty() && key.back() == ' ')) key += c;
  return trim(key);
}

void vxdrilldown(const Value& typeArg, const std::string& value, std::shared_ptr<DrillDownViewer> viewer,
                 const std::string& fieldExpression, const std::string& title, const std::vector<FieldEquals>& conditions) {
  // An empty, null or non-numeric type becomes 0, which makes a new viewer and then continues as
  // type 1.
  int type = typeArg.isNumeric() && !typeArg.isNull() ? whole(typeArg) : 0;
  if (type == 0) {
    if (!factory()) return;
    viewer = factory()();
    type = 1;
  }
  if (!viewer) return;
  const rt::Session& s = rt::session();
  const int former = s.selected();
  // Puts the caller's work area back on every way out, exceptions included, since selectResult()
  // may change the selection.
  struct Reselect {
    int area;
    ~Reselect() { rt::session().select(area); }
  } reselect{former};

  if (type == 1) {
    // A main page starts the list afresh, so keys of an earlier viewer are forgotten.
    aDrillDown() = {{"Main", 1}};
    const bool summary = upper(trim(shell::textSetting("rq_detsum"))) == "SUMMARY";
    rpt::ReportCommand c = layoutCommand(summary);
    if (auto doc = renderPage(c)) show(*viewer, std::move(*doc), c, trim(shell::textSetting("rq_desc")));
    return;
  }
  const std::string key = type == 3 ? pageKey(title) : pageKey(value);
  // Both tests are needed. A key can be listed without a tab, for instance when its page was
  // closed or failed to render; it is then rendered again. The main page is listed as "Main" but
  // its tab shows rq_desc, so a group named "Main" can still get its own page.
  if (listed(key))
    if (int page = pageCaptioned(*viewer, key)) {
      viewer->setActivePage(page);
      return;
    }
  // The number is taken before the row is added: with only "Main" in the list, the new page gets
  // 2. The refusals below remove the row again.
  aDrillDown().push_back({key, static_cast<int>(aDrillDown().size()) + 1});
  // A click can come while another cursor is selected, so the result cursor is chosen again before
  // rendering.
  selectResult();
  rpt::ReportCommand c = layoutCommand(false);
  std::function<bool()> rows;
  if (type == 2 && !linkedRun()) {
    // The group's rows: the field expression's value, as link text, equals the clicked text.
    auto expr = std::make_shared<rt::Expr>();
    try {
      *expr = rt::Expr::compilePure(fieldExpression);
    } catch (const rt::Error& e) {
      shell::logProblem("Drill-down refused: the expression '" + fieldExpression + "' cannot be used: " + e.message());
      aDrillDown().pop_back();
      return;
    }
    // Compared with the value as clicked, not with key, in which runs of blanks have been
    // collapsed.
    rows = [expr, value] { return layout::linkText(expr->eval()) == value; };
  } else if (type == 3) {
    struct Test {
      std::shared_ptr<rt::Expr> field;
      Value wanted;
    };
    auto tests = std::make_shared<std::vector<Test>>();
    try {
      for (const FieldEquals& f : conditions) tests->push_back({std::make_shared<rt::Expr>(rt::Expr::compilePure(f.field)), f.value});
    } catch (const rt::Error& e) {
      shell::logProblem("Dynamic filter refused: " + e.message());
      aDrillDown().pop_back();
      return;
    }
    // All conditions must hold, so an empty list accepts every row.
    rows = [tests] {
      for (const Test& t : *tests) {
        Value v = t.field->eval();
        // Texts are compared trimmed, so padding in a field does not matter, but case does.
        // Numbers that are not identical values still match when they are equal as numbers.
        if (v.isText() && t.wanted.isText()) {
          if (trim(v.asString()) != trim(t.wanted.asString())) return false;
        } else if (!v.identical(t.wanted) && !(v.isNumeric() && t.wanted.isNumeric() && v.asNumber() == t.wanted.asNumber())) {
          return false;
        }
      }
      return true;
    };
  }
  if (auto doc = renderPage(c, rows)) show(*viewer, std::move(*doc), c, key);
}

void vxlink(const Value&, const std::string&, std::shared_ptr<DrillDownViewer> viewer, const std::string& request,
            const std::string& value) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  struct Reselect {
    int area;
    ~Reselect() { rt::session().select(area); }
  } reselect{former};
  rt::WorkArea* requests = s.find("Rpt_Rqst");
  // Raised before the search; each way out from here on has to lower it again.
  setLinked(true);
  bool found = false;
  if (requests) {
    s.select(requests->number());
    for (requests->goTop(); !requests->eof(); requests->skip())
      if (upper(trim(textOf(requests->get("rq_name")))) == upper(trim(request))) {
        found = true;
        // Leaves the row pointer on the matching request. Every later requests->get() reads that
        // row, so nothing in between may move it.
        break;
      }
  }
  if (!found) {
    setLinked(false);
    return;
  }
  const std::string formerLayout = shell::textSetting("tmp_frxname");
  {
    auto frame = names().pushFrame();
    names().declarePrivate("pclinkedvar");
    names().assign("pclinkedvar", Value::text(value));
    // The current request's values hide behind private copies for the call.
    const auto& fields = requests->table().fields();
    // Hiding has to come before any assignment below; otherwise the linked request's values would
    // overwrite the caller's variables.
    for (const auto& f : fields) hide(f.name);
    for (const char* family : {"fld_*", "flt_*", "cal_*", "srt_*", "join_*", "grp_*"})
      for (const std::string& name : names().visible(family)) hide(name);
    for (const char* name : {"tmp_frxname", "opm_frx"}) {
      hide(name);
      if (!names().exists(name)) names().declarePrivate(name);
      // Blank, so the linked request does not inherit the layout of the clicked report;
      // previewInViewer() fills an empty tmp_frxname from its command.
      names().assign(name, Value::text(""));
    }
    // The linked request's row and its six value groups.
    for (const auto& f : fields) {
      // hide() skips names that did not exist, so those are declared private here to keep them
      // from outliving the call.
      if (!names().exists(f.name)) names().declarePrivate(f.name);
      Value v = requests->get(f.name);
      if (upper(f.name) == "OUT_FILE" && v.isText()) v = Value::text(trim(v.asString()));
      names().assign(f.name, v);
    }
    try {
      for (const auto& group : model::requestGroups()) model::readGroup(textOf(requests->get(group.field)));
    } catch (const rt::Error& e) {
      setLinked(false);
      shell::logProblem("Linked request '" + trim(request) + "' could not be loaded: " + e.message());
      return;
    }
    // The first filter line that asks at run time takes the value and no longer asks.
    if (rt::Variable* ask = names().find("flt_ask"); ask && ask->isArray()) {
      rt::Variable* val = names().find("flt_val");
      for (size_t i = 1; i <= ask->array->size(); ++i) {
        const Value& a = ask->array->at(i);
        if (a.type() == rt::Type::Logical && a.asLogical()) {
          if (val && val->isArray() && val->array->size() >= i) val->array->at(i) = Value::text(value);
          ask->array->at(i) = Value::logical(false);
          break;
        }
      }
    }
    names().assign("fld_dispcnt", Value::text(""));
    names().declarePrivate("thisviewer");
    // Without a viewer the variable stays empty, and previewInViewer() then opens a new one.
    names().assign("thisviewer", viewer ? Value::object(viewer) : Value());
    names().declarePrivate("pclinkcaption");
    // For a request described as "Orders" and the clicked value 1042 the tab reads "Orders :
    // 1042".
    names().assign("pclinkcaption", Value::text(trim(textOf(requests->get("rq_desc"))) + " : " + value));
    try {
      callRegistered("VXREQRUN", {Value::text("PREVIEW")});
    } catch (...) {
      setLinked(false);
      throw;
    }
  }
  setLinked(false);
  shell::setSetting("tmp_frxname", Value::text(formerLayout));
  shell::setSetting("opm_frx", Value::text(formerLayout));
}

bool followLink(const std::string& target, std::shared_ptr<DrillDownViewer> viewer) {
  auto link = layout::parseLinkTarget(target);
  if (!link) {
    shell::logProblem("A link target was refused: " + target);
    return false;
  }
  // The three arguments change meaning with the procedure: value, field expression and title for
  // vxdrilldown; caption, request and value for vxlink.
  if (link->procedure == "vxdrilldown")
    vxdrilldown(Value::number(2), link->first, viewer, link->second, link->third);
  else
    vxlink(Value::number(2), link->first, viewer, link->second, link->third);
  return true;
}

bool previewInViewer(const rpt::ReportCommand& command) {
  // Later drill-down pages take their layout from tmp_frxname, so it must be filled before the
  // first page is shown.
  if (trim(shell::textSetting("tmp_frxname")).empty())
    shell::setSetting("tmp_frxname", Value::text(rpt::layoutFile(command)));
  if (linkedRun()) {
    const rt::Variable* v = names().find("thisviewer");
    if (auto viewer = v && !v->isArray() ? viewerIn(v->value) : nullptr) {
      rpt::ReportCommand c = command;
      // Resolved to a file name now, because the command goes on to the page while the linked
      // run's private variables disappear when vxlink() returns.
      c.layout = rpt::layoutFile(command), c.layoutVariable.clear();
      if (auto doc = renderPage(c)) show(*viewer, std::move(*doc), c, shell::textSetting("pclinkcaption"));
      // True even if the rendering failed: renderPage() has already told the user, and no second
      // viewer should open.
      return true;
    }
  }
  if (!factory()) return false;
  vxdrilldown(Value(), "", nullptr, "", "");
  return true;
}

}  // namespace output
