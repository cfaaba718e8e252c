// The control adders over real value controls on an offscreen form: creation with the seventeen typed
// arguments, the controls they add for each operator, the Between split, the custom property lines (parsed,
// never run) over the bundled sample makes, and the run-time prompt placing controls through them.

#include "editor/ask/ctladder.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../ui/uitest.h"
#include "askfixture.h"
#include "editor/ask/aarcombo.h"
#include "editor/ask/adderhost.h"
#include "editor/ask/askfilterform.h"
#include "editor/ask/charwidgets.h"
#include "editor/ask/datewidgets.h"
#include "editor/ask/vxaskrun.h"
#include "runtime/expr/chars.h"
#include "shell/values.h"
#include "ui/qthost.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using windows::WidgetAdderHost;

// Seventeen arguments that the adders accept, in their fixed order: the form name first, the two
// current values as logicals at indexes 10 and 11. Tests overwrite single slots by index, such as
// 1 for the control class, 4 for the top and 14 for the width, so a change of order here must be
// followed there.
shell::ObjectArgs placeholders(const char* form = "poFormAskFilters") {
  return {Value::text(form), Value::text(""), Value::text(""), Value::text(""), Value::number(0),
          Value::number(0),  Value::text(""), Value::number(0), Value::text(""), Value::text(""),
          Value::logical(false), Value::logical(false), Value::text(""), Value::text(""), Value::number(0),
          Value::number(0), Value::text("")};
}

// Qt gives the class name with its namespaces, so what follows the last colon is returned:
// "a::b::aarcombo" becomes "aarcombo". A null widget gives an empty text, which lets a test report
// a missing control as a mismatch instead of crashing.
std::string className(const QWidget* w) {
  const std::string full = w ? w->metaObject()->className() : "";
  const size_t colon = full.rfind(':');
  return colon == std::string::npos ? full : full.substr(colon + 1);
}

// Builds the surroundings an adder needs: the application object before the first widget, a form
// with its host, a working directory of its own with the MAKES table in it, a problem log and a
// public three-element flt_val. The host is entered last, under the form name that adder() and
// request() pass, since the adders find it by that name.
class AdderTest : public testing::AskFixture {
 protected:
  AdderTest() : former_(fs::current_path()) {
    ui::testing::offscreenApp();
    form = std::make_unique<QWidget>();
    host_ = std::make_unique<WidgetAdderHost>(form.get());
    for (const char* library : {"vxforms", "vxformsrdf", "VXAARCTRLS", "VXCTLADR", "filtline"})
      t->get<shell::LoadedLibraries>().load(library);
    fs::create_directories(dir.file("work"));
    // The process moves into the test's own directory, so bare names in custom lines, such as
    // MAKES or x.dbf, refer to files there.
    fs::current_path(dir.file("work"));
    for (const char* ext : {".DBF", ".FPT", ".cdx"})
      fs::copy_file(fs::path(KV_BINARY_DIR) / "install/SAMPLE" / (std::string("MAKES") + ext),
                    dir.file(std::string("work/MAKES") + ext));
    set("vx_errlog", Value::text(dir.file("problems.log")));
    t->names().declarePublic("flt_val");
    t->names().dimension("flt_val", 3);
    for (size_t i = 1; i <= 3; ++i) t->names().array("flt_val").at(i) = Value::text("");
    enterAdderHost("poFormAskFilters", host_.get());
  }
  // The host is taken off the list while it still exists, because the members are destroyed after
  // this body. The former directory is restored so that the next test does not start inside this
  // one's.
  ~AdderTest() override {
    enterAdderHost("poFormAskFilters", nullptr);
    fs::current_path(former_);
  }

  // An adder made and set as a host makes and sets it, for line 1.
  rt::ObjectRef adder(const char* cls, const char* control, const char* opr, Value value = Value::text("")) {
    // A refused creation comes back as null, which callers check before they use the adder.
    rt::ObjectRef a = createAdder(cls, "poFormAskFilters");
    if (!a) return nullptr;
    a->setProperty("fvcontrolclass", Value::text(control));
    a->setProperty("fvcontrolname", Value::text("AAROBJ1"));
    a->setProperty("fvoperator", Value::text(opr));
    a->setProperty("fvgetvarname", Value::text("flt_val[1]"));
    a->setProperty("fvcurval", value);
    a->setProperty("fvvxformtype", Value::text("RUNTIME"));
    a->setProperty("fvwidth", Value::number(120));
    a->setProperty("fvcontrolpostop", Value::number(40));
    a->setProperty("fvcontrolposleft", Value::number(90));
    return a;
  }
  // A method the adder does not know fails the test with its name, and the caller then gets an
  // empty Value back.
  static Value call(const rt::ObjectRef& a, const char* method, std::vector<Value> args = {}) {
    Value out;
    EXPECT_TRUE(a->callMethod(method, args, out)) << method;
    return out;
  }
  // Numbers are cut to whole ones, so 120.0 reads "120". Anything that is neither text nor a
  // number, a date or a logical for instance, reads "?".
  static std::string text(const rt::ObjectRef& a, const char* property) {
    Value v;
    a->getProperty(property, v);
    return v.isText() ? v.asString() : v.isNumeric() ? std::to_string(static_cast<int>(v.asNumber())) : "?";
  }
  AdderRequest request(const char* cls, const char* control, const char* opr, std::vector<std::string> lines) {
    AdderRequest r;
    r.adderClass = cls;
    r.controlClass = control;
    r.form = "poFormAskFilters";
    r.controlName = "AAROBJ1";
    r.opr = opr;
    r.valueName = "flt_val[1]";
    r.formType = "RUNTIME";
    r.width = 120;
    r.itemName = "Region";
    r.customLines = std::move(lines);
    return r;
  }
  // The whole log so far. If nothing has been logged and the file does not exist, the result is an
  // empty text.
  std::string problems() const {
    std::ifstream in(dir.file("problems.log"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Gives 0 both for a widget that is no lookup combo and for a combo without a source, so a count
  // of 14 proves the class and the loaded list at once.
  static size_t listed(QWidget* combo) {
    auto* c = dynamic_cast<windows::LookupComboBox*>(combo);
    return c && c->logic().source() ? c->logic().source()->count() : 0;
  }

  fs::path former_;
  // Declared before host_, so it is destroyed after it: the host was given the bare pointer to
  // this form.
  std::unique_ptr<QWidget> form;
  std::unique_ptr<WidgetAdderHost> host_;
};

TEST_F(AdderTest, InitRefusesTheFirstArgumentOfAWrongTypeAndStoresTheNamesTrimmed) {
  for (const char* cls : {"vxComboAdd", "vxctladdr"}) {
    const shell::ClassRegistry::Entry* entry = shell::classes().find(cls);
    ASSERT_TRUE(entry) << cls;
    // One argument at a time is wrong and the other sixteen stay valid, so each refusal can be
    // laid to that argument. The index counts from 0 and the failure text from 1.
    for (size_t i = 0; i < 17; ++i) {
      if (i == 10 || i == 11) continue;  // the current values take any type
      shell::ObjectArgs args = placeholders();
      // A text turns into a number and a number into the text "1", which must be refused although
      // it could be read as a number.
      args[i] = args[i].isText() ? Value::number(1) : Value::text("1");
      EXPECT_FALSE(entry->factory(args)) << cls << " argument " << i + 1;
    }
    shell::ObjectArgs args = placeholders();
    args[1] = Value::text("  aarcombo ");
    args[2] = Value::text(" AAROBJ2  ");
    args[3] = Value::text(" C ");
    args[4] = Value::number(40);
    // A date goes into a slot that held a logical. It must come back as a date, so the current
    // value is stored without conversion.
    args[10] = Value::date(5);
    args[14] = Value::number(120);
    rt::ObjectRef a = entry->factory(args);
    ASSERT_TRUE(a) << cls;
    EXPECT_EQ(text(a, "fvcontrolclass"), "aarcombo");
    EXPECT_EQ(text(a, "fvcontrolname"), "AAROBJ2");
    EXPECT_EQ(text(a, "fvcontroldatatype"), "C");
    EXPECT_EQ(text(a, "fvcontrolpostop"), "40");
    EXPECT_EQ(text(a, "fvwidth"), "120");
    Value cur;
    a->getProperty("fvcurval", cur);
    EXPECT_EQ(cur.type(), rt::Type::Date);
  }
}

TEST_F(AdderTest, AddControlAddsTheClassOfEachAdderAndOperator) {
  struct Case {
    const char* adder;
    const char* control;
    const char* opr;
    const char* added;           // the class of AAROBJ1
    // What fvcontrolclass holds after AddControl. A switch to a list class is written back to the
    // adder, while a Between holder leaves the class of its halves there.
    const char* controlClassAfter;
    std::vector<std::string> members;  // of a holder
  };
  // Between gives a holder with a label and two halves, except through vxDateComboAdd, whose combo
  // stays single and is told the operator. In the List swaps the class depending on adder and
  // control together: vxComboAdd changes aarcombo but leaves aarlistcombo, and vxlistAdder does
  // the reverse. The row with "AARCOMBOX" and "in the list" shows that neither letter case nor the
  // closing colon matters.
  const std::vector<Case> cases = {
      {"vxComboAdd", "aarcombo", "Between", "aarbetweencontainer", "aarcombo", {"Label1", "AAROBJ1L", "AAROBJ1R"}},
      {"vxchartextadd", "aarchartextbox", "Between", "aarbetweencontainer", "aarchartextbox",
       {"Label1", "AAROBJ1L", "AAROBJ1R"}},
      {"vxComboAdd", "aarcombo", "In the List:", "aarInListCombo", "aarInListCombo", {}},
      {"vxComboAdd", "AARCOMBOX", "in the list", "aarInListCombo", "aarInListCombo", {}},
      {"vxComboAdd", "aarlistcombo", "In the List:", "aarlistcombo", "aarlistcombo", {}},
      {"vxlistAdder", "aarlistcombo", "In the List:", "aarInListListCombo", "aarInListListCombo", {}},
      {"vxlistAdder", "aarcombo", "In the List:", "aarcombo", "aarcombo", {}},
      {"vxDateDropAdd", "txtdatedropdown", "In the List:", "aarInListCombo", "aarInListCombo", {}},
      {"vxDateComboAdd", "aarDatecombo", "Between", "aarDatecombo", "aarDatecombo", {}},
      {"vxdatetextadd", "aardatetextbox", "Like", "aardatetextbox", "aardatetextbox", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.adder) + " " + c.control + " " + c.opr);
    rt::ObjectRef a = adder(c.adder, c.control, c.opr, Value::text("Audi"));
    ASSERT_TRUE(a);
    call(a, "delcontrol");
    call(a, "delcontrol");  // harmless twice and before any control
    EXPECT_TRUE(call(a, "AddControl").asLogical());
    call(a, "SetProps");
    QWidget* added = host_->member("AAROBJ1");
    ASSERT_TRUE(added);
    EXPECT_EQ(className(added), c.added);
    EXPECT_EQ(text(a, "fvcontrolclass"), c.controlClassAfter);
    if (!c.members.empty()) {
      EXPECT_EQ(host_->members("AAROBJ1"), c.members);
    }
    // The date combo handles both ends of a range by itself, so it has to learn the operator
    // through this property.
    if (std::string(c.adder) == "vxDateComboAdd") {
      EXPECT_EQ(added->property("Operator").toString(), "Between");
    }
    call(a, "delcontrol");
    EXPECT_FALSE(host_->has("AAROBJ1"));
  }

  // A first-family In the List control reports its own width back.
  rt::ObjectRef a = adder("vxComboAdd", "aarcombo", "In the List:");
  call(a, "AddControl");
  // Resized between the two calls: adder() asked for 120, so a width of 260 in fvwidth can have
  // come only from the control.
  host_->member("AAROBJ1")->resize(260, 24);
  call(a, "SetProps");
  EXPECT_EQ(text(a, "fvwidth"), "260");
  EXPECT_EQ(host_->member("AAROBJ1")->y(), 40);
}

TEST_F(AdderTest, ABetweenValueIsSplitAtItsFirstCommaAndCharacterHalvesStartEmpty) {
  struct Case {
    Value value;
    std::string left, right;
  };
  // "A,B,C" gives "A" and "B,C", as later commas belong to the right half. Without a comma the
  // whole text goes to the right half and the left stays empty. A value that is not text leaves
  // both empty.
  for (const Case& c : {Case{Value::text("A,M"), "A", "M"}, Case{Value::text("A,B,C"), "A", "B,C"},
                        Case{Value::text("X"), "", "X"}, Case{Value::number(4), "", ""}}) {
    SCOPED_TRACE(c.value.asString());
    const auto [left, right] = betweenHalves(c.value);
    EXPECT_EQ(left.asString(), c.left);
    EXPECT_EQ(right.asString(), c.right);
    // vxComboAdd fills the halves from the value even when they are text boxes, unlike
    // vxchartextadd further down, so this adder is the one that can show the split.
    rt::ObjectRef a = adder("vxComboAdd", "aarchartextbox", "Between", c.value);
    call(a, "AddControl");
    call(a, "SetProps");
    EXPECT_EQ(dynamic_cast<ui::vxtextbox*>(host_->member("AAROBJ1.AAROBJ1L"))->text().toStdString(), c.left);
    EXPECT_EQ(dynamic_cast<ui::vxtextbox*>(host_->member("AAROBJ1.AAROBJ1R"))->text().toStdString(), c.right);
    // The right half starts beyond the 120 pixels that adder() asks for, so it does not cover the
    // left one.
    EXPECT_EQ(host_->member("AAROBJ1.AAROBJ1R")->x(), 122);
    call(a, "delcontrol");
  }

  // The value "A,M" is passed on purpose: the character adder must leave both boxes empty in spite
  // of it.
  rt::ObjectRef a = adder("vxchartextadd", "aarchartextbox", "Between", Value::text("A,M"));
  call(a, "AddControl");
  call(a, "SetProps");
  auto* holder = dynamic_cast<windows::aarbetweencontainer*>(host_->member("AAROBJ1"));
  ASSERT_TRUE(holder);
  auto* l = dynamic_cast<ui::vxtextbox*>(host_->member("AAROBJ1.AAROBJ1L"));
  auto* r = dynamic_cast<ui::vxtextbox*>(host_->member("AAROBJ1.AAROBJ1R"));
  // The two texts are joined, so one comparison shows that both are empty.
  EXPECT_EQ(l->text().toStdString() + r->text().toStdString(), "");
  EXPECT_EQ(l->controlsource, "flt_val[1]");
  EXPECT_EQ(holder->width(), 250);
  l->setValue(Value::text("Audi"));
  r->setValue(Value::text("Fiat"));
  // Leaving the holder joins the halves with a comma, returns the pair and stores it in
  // flt_val[1], the element that the left half is bound to.
  EXPECT_EQ(holder->LostFocus().toStdString(), "Audi,Fiat");
  EXPECT_EQ(textOf("flt_val", 1), "Audi,Fiat");
}

// The second family's tables give heights in text rows and widths in characters: a Between pair of the
// number adder gets two boxes at least a line of the value font high, side by side inside their holder,
// and an In the List box as wide as its characters.
TEST_F(AdderTest, SecondFamilySizesAreRowsAndCharactersOfTheValueFont) {
  rt::ObjectRef a = adder("vxcurtextadd", "aartextbox", "Between", Value::text("5,9"));
  ASSERT_TRUE(a);
  call(a, "AddControl");
  call(a, "SetProps");
  QWidget* holder = host_->member("AAROBJ1");
  QWidget* l = host_->member("AAROBJ1.AAROBJ1L");
  QWidget* r = host_->member("AAROBJ1.AAROBJ1R");
  ASSERT_TRUE(holder && l && r);
  // QFontMetrics is a value of its own, so it can still be used below for the list box, after
  // delcontrol has removed the box whose font it was made from.
  const QFontMetrics metrics(l->font());
  for (QWidget* half : {l, r}) {
    EXPECT_GE(half->height(), metrics.height()) << "a box a line high, not 1 pixel";
    EXPECT_GE(half->y(), 0);
    EXPECT_LE(half->y() + half->height(), holder->height()) << "inside its holder";
  }
  EXPECT_GE(r->x(), l->x() + l->width()) << "side by side";
  // The next adder uses the name AAROBJ1 too, so the pair has to go first.
  call(a, "delcontrol");

  a = adder("vxcurtextadd", "aartextbox", "In the List:");
  call(a, "AddControl");
  call(a, "SetProps");
  // One pixel of tolerance is left for rounding.
  EXPECT_GE(host_->member("AAROBJ1")->width(), 45 * metrics.averageCharWidth() - 1) << "45 characters, not pixels";
  call(a, "delcontrol");
}

TEST_F(AdderTest, CustomLinesSetOpenSettingsInOrderAndARefusedLineEndsTheRest) {
  // The order counts: .Setup comes after the table and field are named, as it fills the list from
  // them. The tests take the 14 entries as proof that it ran.
  const std::vector<std::string> makes = {".cAlias = 'MAKES'", ".cField = 'make_name'", ".Setup = .T."};
  ASSERT_TRUE(placeByAdder(request("vxComboAdd", "aarcombo", "Like", makes)));
  EXPECT_EQ(listed(host_->member("AAROBJ1")), 14u);

  // On a Between line each line runs on the left half, then on the right.
  ASSERT_TRUE(placeByAdder(request("vxComboAdd", "aarcombo", "Between", makes)));
  EXPECT_EQ(listed(host_->member("AAROBJ1.AAROBJ1L")), 14u);
  EXPECT_EQ(listed(host_->member("AAROBJ1.AAROBJ1R")), 14u);

  // A file for the two DELETE FILE lines to aim at. Its survival after the loop shows that neither
  // was run.
  std::ofstream(dir.file("work/x.dbf")) << "kept";
  // Each is refused for another reason: a command, a function call as the value, an unknown name,
  // a second statement after a valid setting, and a bare expression. In the fourth even the valid
  // first part must have no effect, so the line is judged as a whole before anything is set.
  for (const char* refused : {"DELETE FILE x.dbf", ".cAlias = FILETOSTR('x')", ".NoSuchName = 1",
                              ".cAlias = 'MAKES'; DELETE FILE x.dbf", "=MESSAGEBOX('hi')"}) {
    SCOPED_TRACE(refused);
    // The refused line stands between two valid ones. A set cField shows that earlier lines keep
    // their effect, and an empty cAlias that the later line was not reached.
    ASSERT_TRUE(placeByAdder(request("vxComboAdd", "aarcombo", "Like", {".cField = 'make_name'", refused, ".cAlias = 'MAKES'"})));
    auto* combo = dynamic_cast<windows::LookupComboBox*>(host_->member("AAROBJ1"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->cField().toStdString(), "make_name");
    EXPECT_EQ(combo->cAlias().toStdString(), "");
    // The log grows from case to case, so each case looks for its own line, quoted in full, rather
    // than for any entry.
    EXPECT_NE(problems().find(std::string("\"") + refused + "\" of data item Region"), std::string::npos) << problems();
  }
  EXPECT_TRUE(fs::exists(dir.file("work/x.dbf")));
  // This is the host of the base fixture, not host_. No message was shown, so the MESSAGEBOX line
  // was not evaluated either.
  EXPECT_TRUE(host->shown().empty());
}

// The prompt places the controls of three lines: a preference pair on the second family's bare base, a
// data item's adder that nobody registered, and a data item's own pair with its custom lines.
class PromptAdderTest : public AdderTest {
 protected:
  // Switches to the Qt host, since the prompt opens a real window here, and prepares one line for
  // each source of a pair. Region has none of its own and falls back on the preferences, Amount
  // names an unknown adder, and Code brings a complete pair.
  PromptAdderTest() {
    auto qt = std::make_shared<ui::QtHost>();
    t->setHost(qt);
    lines({{"Region", "Like", "(ask [optional])"}, {"Amount", "Equal to", "(ask at runtime)", true},
           {"Code", "Like", "(ask at runtime)", true}});
    // A bait: Region gets its pair from the preferences, so this line must be ignored. If it were
    // run, the control would not be shown.
    item("Region", {{"rdi_cprops", Value::memo(".Visible = .F.")}});
    item("Amount", {{"rdi_contrl", Value::text("aartextbox")}, {"rdi_ctladr", Value::text("vxNobodysAdder")}});
    // The blank line inside the memo must not end the run, because .Setup comes after it and the
    // list would stay empty.
    item("Code", {{"rdi_contrl", Value::text("aarcombo")},
                  {"rdi_ctladr", Value::text("vxComboAdd")},
                  {"rdi_cprops", Value::memo(".cAlias = 'MAKES'\r\n.cField = 'make_name'\r\n\r\n.Setup = .T.")}});
    set("pf_chrctl", Value::text("aarchartextbox"));
    set("pf_chradr", Value::text("vxctladdr"));
    set("fl_btnok", Value::text(""));
  }
  // Goes through the whole table and trims each name, as character fields are padded with spaces.
  // Every record of that name is changed, and the table is left at its end.
  void item(const char* name, std::vector<std::pair<const char*, Value>> fields) {
    rt::WorkArea* items = rt::session().find("Rpt_Ditem");
    for (items->goTop(); !items->eof(); items->skip())
      if (rt::chars::trim(items->get("rdi_name").asString()) == name)
        for (const auto& [field, v] : fields) items->replace(field, v);
  }
  // Runs the prompt, looks at its window and cancels it.
  void prompt(std::function<void(windows::frmAskFilter&)> look) {
    // Set up before vxaskrun(), which does not return while the window is open. The Cancel after
    // the look is what lets it return.
    ui::testing::whenModalIs<windows::frmAskFilter>([look](windows::frmAskFilter& f) {
      look(f);
      f.pressCancel();
    });
    vxaskrun();
  }
};

TEST_F(PromptAdderTest, ThePromptPlacesEachLinesControlThroughItsAdder) {
  // The findings are copied into locals, because the window is closed once prompt() returns. A
  // missing control leaves an empty or false value, so the checks below fail and nothing is read
  // through a null pointer.
  std::string one, three, bound;
  bool oneShown = false, ignoreBox = false, two = false;
  size_t makes = 0;
  int tab = 0;
  prompt([&](windows::frmAskFilter& f) {
    QWidget* first = f.member("AAROBJ1");
    one = className(first);
    oneShown = first && !first->isHidden();
    bound = first ? dynamic_cast<ui::BaseControl*>(first)->controlsource : "";
    ignoreBox = f.member("chkVXIgnore1") != nullptr;
    two = f.member("txtField2") != nullptr;
    QWidget* third = f.member("AAROBJ3");
    three = className(third);
    makes = listed(third);
    tab = third ? third->property("TabIndex").toInt() : 0;
    ui::testing::shoot(f, "ask-at-runtime-custom");
  });
  // The bare base placed, bound and showed its control; the pair got no custom lines.
  EXPECT_EQ(one, "aarchartextbox");
  EXPECT_TRUE(oneShown);
  EXPECT_EQ(bound, "flt_val[1]");
  EXPECT_TRUE(ignoreBox);
  // An adder nobody registered: the default control and a problem-log line naming it.
  EXPECT_TRUE(two);
  EXPECT_NE(problems().find("vxNobodysAdder"), std::string::npos);
  // The item's own pair comes ahead of the preference pair, with its custom lines.
  EXPECT_EQ(three, "aarcombo");
  EXPECT_EQ(makes, 14u);
  EXPECT_EQ(tab, 4);
  // Read after the prompt was cancelled, so the recorded place outlasts the window.
  EXPECT_EQ(askPlaceOf("AAROBJ3"), 3u);
}

TEST_F(PromptAdderTest, AnAdderRegisteredAgainReplacesTheProgramsOwnForTheNextLineBuilt) {
  const shell::ClassRegistry::Entry* own = shell::classes().findIn("vxComboAdd", "");
  ASSERT_TRUE(own);
  // A copy of the factory, taken before add() replaces the registration it belongs to.
  const shell::ClassFactory original = own->factory;
  int made = 0;
  // The replacement counts its calls through a reference to a local, so it must not stay
  // registered after this test.
  shell::classes().add("vxComboAdd", "", [&](shell::ObjectArgs& args) -> rt::ObjectRef {
    ++made;
    auto site = std::make_shared<vxctladdr>("vxComboAdd");
    // A refused Init gives null, the same answer the program's own factories give for bad
    // arguments.
    return site->Init(args) ? site : nullptr;
  });
  std::string three;
  prompt([&](windows::frmAskFilter& f) { three = className(f.member("AAROBJ3")); });
  shell::classes().add("vxComboAdd", "", original);
  // Of the three lines Code alone names vxComboAdd, hence one call.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(three, "aarcombo");
}

}  // namespace
}  // namespace editor
