// The lookup combos, the Data Item Values list and the date drop-down offscreen, each made by class name
// as adders and sites make them, and set by property name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <filesystem>

#include "../../ui/uitest.h"
#include "editor/ask/aarcombo.h"
#include "editor/ask/frmvxselect.h"
#include "editor/ask/txtdatedropdown.h"
#include "makesfixture.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "runtime/value/date.h"
#include "shell/newobj.h"
#include "ui/newobj.h"
#include "ui/valuelistmodel.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using windows::aarcombo;
using windows::frmvxselect;
using windows::txtdatedropdown;

// Builds the lookup widgets by class name, sets them by property name and checks what they show
// and what they store. The list for the combos is built when Setup is set, so the properties it
// depends on are set before it. The values list reads the cursor _brwList, which must be filled
// before the form is made. Modal forms are answered by a callback armed before the blocking call,
// and the bound controls write their result to flt_val[1], where the tests read it back.
class LookupWidgetsTest : public testing::MakesFixture {
 protected:
  // Qt needs its application object before the first widget is constructed, so it is set up ahead
  // of every test body.
  LookupWidgetsTest() { ui::testing::offscreenApp(); }

  // An object made by class name, and set by property name as a custom property line sets it.
  template <class T>
  std::unique_ptr<T> made(const char* className, const char* library, shell::ObjectArgs args = {}) {
    return ui::newobjAs<T>(className, library, args);
  }
  static void set(QObject& o, const char* name, const Value& v) {
    ui::UiObject ref("control", &o);
    EXPECT_TRUE(ref.setProperty(name, v)) << name;
    // The wrapper gives up the widget before it is destroyed; otherwise it would delete an object
    // the test still owns.
    ref.take().release();
  }
  // The distinct makes in _brwList, as the in-place editor's pick-list step leaves them.
  void makesList() {
    rt::Sql::execute("SELECT DISTINCT make_name FROM makes ORDER BY 1 INTO CURSOR _brwList");
  }
};

TEST_F(LookupWidgetsTest, AComboSetByNameListsTheMakesAndStoresWhatIsPickedOrTyped) {
  auto combo = made<aarcombo>("aarcombo", "VXAARCTRLS");
  ASSERT_TRUE(combo);
  set(*combo, "ControlSource", Value::text("flt_val[1]"));
  set(*combo, "Value", Value::text("BMW"));
  set(*combo, "cAlias", Value::text("MAKES"));
  set(*combo, "cField", Value::text("make_name"));
  set(*combo, "Setup", Value::logical(true));
  EXPECT_EQ(combo->count(), 14);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->itemText(combo->currentIndex()), "BMW");
  // The edit line holds the value padded to 20 characters: three letters and 17 blanks.
  EXPECT_EQ(combo->lineEdit()->text().toStdString(), "BMW" + std::string(17, ' '));
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);  // the padded value shows its beginning
  EXPECT_EQ(combo->property("RowSource").toString(), "MAKESlookup.make_name");
  ui::testing::shoot(*combo, "aarcombo");
  // Typed and left: the variable receives the text without trailing blanks.
  combo->lineEdit()->setText("Lancia   ");
  // leave is called directly because no focus change takes place offscreen.
  combo->logic().leave();
  EXPECT_EQ(fltVal(), "Lancia");
  // Picked: the row's value.
  emit combo->activated(3);
  // The signal carries row 3, the fourth make, and the stored value must match that row's text.
  EXPECT_EQ(fltVal(), combo->itemText(3).toStdString());
  // The cursor's name is copied while the combo exists, as it is needed after reset to show that
  // the cursor went with its combo.
  const std::string cursor = combo->cTmpAlias().toStdString();
  EXPECT_TRUE(rt::session().find(cursor));
  combo.reset();
  EXPECT_FALSE(rt::session().find(cursor));

  // With lEnforce only listed values can be chosen; a failed build stays typeable.
  auto enforced = made<aarcombo>("aarcombo", "VXAARCTRLS");
  set(*enforced, "cAlias", Value::text("MAKES"));
  set(*enforced, "cField", Value::text("make_name"));
  set(*enforced, "lEnforce", Value::logical(true));
  set(*enforced, "Setup", Value::logical(true));
  EXPECT_FALSE(enforced->isEditable());
  auto failing = made<aarcombo>("aarcombo", "VXAARCTRLS");
  set(*failing, "cAlias", Value::text("NOSUCH"));
  set(*failing, "lEnforce", Value::logical(true));
  set(*failing, "Setup", Value::logical(true));
  EXPECT_TRUE(failing->isEditable());
  EXPECT_NE(lastMessage().find("File NOSUCH could not be found."), std::string::npos) << lastMessage();
}

TEST_F(LookupWidgetsTest, AListComboShowsItsValueWhole) {
  auto combo = made<windows::aarlistcombo>("aarlistcombo", "VXAARCTRLS");
  ASSERT_TRUE(combo);
  set(*combo, "Value", Value::text("Turquoise blue"));
  set(*combo, "cList", Value::text("Red,Green,Blue"));
  set(*combo, "Setup", Value::logical(true));
  EXPECT_EQ(combo->count(), 3);
  // The value is not among the three listed ones, yet the edit line keeps it in full.
  EXPECT_EQ(combo->lineEdit()->text(), "Turquoise blue");
  set(*combo, "Value", Value::text("Blue"));
  // A value that is in the list selects its row: Blue is the third entry, index 2.
  EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(LookupWidgetsTest, TheValuesListAnswersThePickedRowAndNothingWhenCancelled) {
  makesList();
  struct Case {
    const char* name;
    std::function<void(frmvxselect&)> act;
    // OK is clicked without choosing a row, so the answer is the row the form starts on, the first
    // make in order.
    const char* answer;
  } cases[] = {
      {"OK", [](frmvxselect& f) { f.cmdOK->click(); }, "Alfa Romeo"},
      {"double click",
       [](frmvxselect& f) {
         // Row 2 is the third make in the ordered list, BMW. It is made current first, as a real
         // double click would do.
         const QModelIndex row = f.lstBrowse->model()->index(2, 0);
         f.lstBrowse->setCurrentIndex(row);
         emit f.lstBrowse->doubleClicked(row);
       },
       "BMW"},
      {"Cancel", [](frmvxselect& f) { f.cmdCancel->click(); }, ""},
      {"Esc",
       [](frmvxselect& f) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&f, &esc);
       },
       ""},
      {"close box", [](frmvxselect& f) { f.close(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string caption;
    // The callback is armed before vxselect, because that call does not return until the form is
    // closed. The caption is copied inside it, while the form still exists.
    ui::testing::whenModalIs<frmvxselect>([&](frmvxselect& f) {
      caption = f.windowTitle().toStdString();
      c.act(f);
    });
    EXPECT_EQ(vxselect(nullptr, "Make"), c.answer);
    EXPECT_EQ(caption, "Make");
  }
}

TEST_F(LookupWidgetsTest, TheValuesListIsPlacedBesideItsCallerAndReadsPagesAsItScrolls) {
  QWidget host;
  host.setGeometry(100, 100, 600, 400);
  auto* label = new QLabel("Make", &host);
  label->setGeometry(200, 300, 60, 20);
  host.show();
  rt::FieldDef f;
  f.name = "v";
  f.type = 'C';
  f.width = 7;
  rt::WorkArea& big = rt::session().createTable(dir.file("work/BIG.DBF"), {f});
  for (int i = 0; i < 100000; ++i) {
    big.appendBlank();
    // Adding 100000 and dropping the first digit pads the number to five places: i = 42 gives
    // 100042 and then V00042. All 100000 values are therefore distinct and of equal length.
    big.replace("v", Value::text("V" + std::to_string(100000 + i).substr(1)));
  }
  rt::Sql::execute("SELECT DISTINCT v FROM big INTO CURSOR _brwList");

  auto ref = std::make_shared<ui::UiObject>("label", label);
  auto form = made<frmvxselect>("frmvxselect", "filtline", {Value::object(ref), Value::text("")});
  // The label belongs to host, so the wrapper must let go of it before it is destroyed, or the
  // label would be deleted twice.
  ref->take().release();
  ASSERT_TRUE(form);
  // An empty caption argument falls back to this title.
  EXPECT_EQ(form->windowTitle(), "Data Item Values");
  EXPECT_EQ(form->minimumHeight(), 236);
  const QPoint at = label->mapToGlobal(QPoint(0, 0));
  const QSize screen = label->screen()->geometry().size();
  // The expected place comes from the placement function itself, fed with the label's screen
  // position and size, the form's size and the screen's size.
  const auto [left, top] = vxselectPlace(CallerKind::Label, {at.x(), at.y(), 60, 20}, form->width(),
                                         form->height(), screen.width(), screen.height());
  form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->pos(), QPoint(left, top));
  const auto& source = form->logic().list();
  // Opening reads only a first part of the 100000 rows.
  EXPECT_LT(source->count(), 1000u);
  EXPECT_EQ(form->lstBrowse->currentIndex().row(), 0);
  // The limit on turns ends the loop if the model never finishes; reaching the full count within
  // 2000 turns takes about 50 rows a turn on average.
  int turns = 0;
  while (form->lstBrowse->model()->canFetchMore({}) && turns++ < 2000) {
    form->lstBrowse->scrollToBottom();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(source->count(), 100000u);
  EXPECT_EQ(form->lstBrowse->model()->rowCount(), 100000);
}

TEST_F(LookupWidgetsTest, PictureOfTheValuesListOverTheSampleMakes) {
  makesList();
  // A logical value in place of a caller object is accepted too.
  auto form = made<frmvxselect>("frmvxselect", "filtline", {Value::logical(false), Value::text("")});
  ASSERT_TRUE(form);
  form->lstBrowse->setCurrentIndex(form->lstBrowse->model()->index(2, 0));
  ui::testing::shoot(*form, "data-item-values");
  EXPECT_EQ(form->lstBrowse->model()->rowCount(), 14);
}

TEST_F(LookupWidgetsTest, TheDateDropDownShowsTodayAndStoresTheChosenDateIntoItsBinding) {
  const int32_t today = rt::julianFromYmd(2026, 12, 27);
  // The clock is fixed so that today, which the control shows by default, is a known date.
  t->clock().now = [today] { return rt::dateTimeFrom(today, 0); };
  t->sets().date = rt::DateFormat::British;
  t->sets().century = true;
  auto date = made<txtdatedropdown>("txtdatedropdown", "filtline");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->displayFormat(), "dd/MM/yyyy");
  EXPECT_EQ(date->property("FontSize").toDouble(), 8);
  set(*date, "FontName", Value::text("DejaVu Sans"));
  EXPECT_EQ(date->font().family(), "DejaVu Sans");
  date->SetValue(Value::text(""));
  // An empty text is no date, so the control still shows today.
  EXPECT_EQ(date->date(), QDate(2026, 12, 27));
  set(*date, "ControlSource", Value::text("flt_val[1]"));
  date->setDate(QDate(2025, 3, 4));  // as the user picks it
  const Value stored = t->names().array("flt_val").at(1);
  ASSERT_EQ(stored.type(), rt::Type::Date);
  EXPECT_EQ(stored.julianDay(), rt::julianFromYmd(2025, 3, 4));
  // The text follows the British setting, day first, so 4 March 2025 reads 04/03/2025.
  EXPECT_EQ(date->GetValue(), "04/03/2025");
  ui::testing::shoot(*date, "txtdatedropdown");
  set(*date, "Day", Value::number(31));
  // Setting Day changes only the day: 4 March becomes 31 March of the same year.
  EXPECT_EQ(date->date(), QDate(2025, 3, 31));

  auto unbound = made<txtdatedropdown>("txtdatedropdown", "filtline");
  set(*unbound, "ControlSource", Value::text("nosuch"));
  // A name that cannot be bound is reported, and the control is left without a binding.
  EXPECT_EQ(unbound->ControlSource(), "");
  EXPECT_NE(lastMessage().find("nosuch"), std::string::npos);
}

}  // namespace
}  // namespace editor
