// The layout designer: its edits and their history (without a window), and the window itself offscreen:
// the mouse and the arrow keys, the object dialog, protected mode, the label designer, saving and closing.

#include "reports/designer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QDoubleSpinBox>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "builder.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "reports/preview.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::Builder;

// A report over the sales of the sample: a title, headings, a group on the payment method, the detail
// fields, a footer with the page number and a summary, as the layout generator writes them.
Layout salesReport() {
  // The first argument of text, field and object is a band's place in the order added here, so 3
  // is the detail band. The next two are the offset down inside that band and the distance from
  // the left edge.
  Builder b;
  b.band(band::Title, 4000);
  b.band(band::PageHeader, 3500);
  b.band(band::GroupHeader, 2500, "payment");
  b.band(band::Detail, 2083);
  b.band(band::GroupFooter, 2500);
  b.band(band::PageFooter, 2500);
  b.band(band::Summary, 2500);
  auto& title = b.text(0, "Sales by payment method", 500, 1000, 40000, 2600);
  title.fontsize = 16, title.fontstyle = 1;
  int x = 1000;
  // The headings land at 1000, 15000, 29000 and 43000, the same left edges as the four detail
  // fields below, so each stands over its column.
  for (const char* h : {"Sale", "Date", "Amount", "Notes"}) {
    b.text(1, h, 1200, x, 12000).fontstyle = 1;
    x += 14000;
  }
  auto& rule = b.object(obj::Line, 1, "", 3200, 1000, 60000, 0);
  rule.penpat = 8, rule.pensize = 1, rule.height = 0;
  b.field(2, "payment", 300, 1000, 20000).fontstyle = 1;
  b.field(3, "sale_id", 150, 1000, 12000);
  b.field(3, "sale_date", 150, 15000, 12000);
  b.field(3, "amount", 150, 29000, 12000).offset = 1;
  b.field(3, "sale_notes", 150, 43000, 18000).stretch = true;
  // Totals the group: totaltype 2 adds the amounts up, and resettotal 6 starts the sum again with
  // each payment method. The summary's field uses the same totaltype without setting a reset.
  auto& total = b.field(4, "amount", 300, 29000, 12000);
  total.totaltype = 2, total.resettotal = 6, total.offset = 1;
  b.field(5, "\"Page \" + LTRIM(STR(_PAGENO))", 300, 1000, 20000);
  // Added before the summary's text and total, so it comes first in the record order and lies
  // behind them.
  auto& shade = b.object(obj::Box, 6, "", 100, 900, 62000, 2200);
  shade.objcode = 4, shade.fillred = 230, shade.fillgreen = 230, shade.fillblue = 230, shade.penpat = 0;
  b.text(6, "Total of all sales", 300, 1000, 20000);
  b.field(6, "amount", 300, 29000, 12000).totaltype = 2;
  return b.layout();
}

// A small report: a heading, one field in the detail band, a page footer.
Layout small() {
  // The heading starts at 1000 and the field at 1250, so aligning them has something to change.
  // With no title band, the page header is band 0.
  Builder b;
  b.band(band::PageHeader, 2500);
  b.band(band::Detail, 2000);
  b.band(band::PageFooter, 2000);
  b.text(0, "Make", 200, 1000, 10000);
  b.field(1, "MAKE", 0, 1250, 15000);
  return b.layout();
}

DesignerOptions guarded() {
  DesignerOptions o;
  o.protectedMode = true;
  return o;
}

// Returns an index into all the layout's records, bands and header included, which is what record,
// select and setRecord take. Edits that add, remove or reorder records can make it stale.
size_t firstOf(const DesignerModel& m, int objtype) {
  for (size_t i = 0; i < m.layout().records().size(); ++i)
    if (m.record(i).objtype == objtype) return i;
  // The function returns a value, so a fatal assertion cannot be used here. The failure is
  // recorded and the test runs on with record 0.
  ADD_FAILURE() << "no record of type " << objtype;
  return 0;
}

std::string slurp(const std::string& path) {
  // Binary mode keeps line ends as they are on disk, so two results can be compared byte for byte.
  // A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own runtime, scripted host and directory. Mouse helpers take layout
// coordinates and send their events synchronously, so the model can be checked as soon as they
// return.
struct DesignerTest : ::testing::Test {
  void SetUp() override {
    // Qt needs an application object before the first widget is built, so this comes before
    // anything a test creates.
    ensureGui();
    host = std::make_shared<rt::ScriptedHost>();
    // The fixture keeps its own pointer to the host: through it tests queue answers and read what
    // the designer would have shown to a person.
    t->setHost(host);
  }
  // Saving under the same name again puts a fresh layout in place, which the tests that loop over
  // cases rely on.
  std::string write(const Layout& l, const std::string& name) {
    std::string p = dir.file(name);
    l.save(p);
    return p;
  }
  // Holds everything shown since the start of the test or the last clearShown, questions about
  // saving included, so the counts checked in the tests add up over several steps.
  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }
  static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
  }
  // A drag with the left button from one point of the layout to another.
  static void drag(DesignView* v, double x1, double y1, double x2, double y2) {
    // Both ends are converted before the first event, so nothing the press does to the view can
    // shift the target.
    QPointF from = v->toView(x1, y1), to = v->toView(x2, y2);
    QMouseEvent down(QEvent::MouseButtonPress, from, v->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &down);
    // By Qt's convention a move names no button as its cause but lists the left one as held; the
    // release below does the reverse.
    QMouseEvent move(QEvent::MouseMove, to, v->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, to, v->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &up);
  }
  // There is no move between press and release, so this selects without dragging.
  static void click(DesignView* v, double x, double y) {
    QPointF at = v->toView(x, y);
    QMouseEvent down(QEvent::MouseButtonPress, at, v->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, v->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &up);
  }

  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
  TempDir dir;
};

// Follows one record through keys, dialog and file. The record's index is used again after
// reopening, so saving has to keep the record order.
TEST_F(DesignerTest, ArrowKeysAndTheFieldDialogChangeWhatTheSavedFileHolds) {
  std::string path = write(small(), "cars.frx");
  Designer d(path);
  EXPECT_EQ(d.objectName(), "Report Designer");
  DesignerModel& m = d.model();
  size_t field = firstOf(m, obj::Field);
  // A copy, because the edits below change the record in the model.
  LayoutRecord before = m.record(field);
  // A click on the field selects it; two presses of the right arrow move it two grid steps.
  click(d.view(), before.hpos + 500, before.vpos + 500);
  ASSERT_EQ(m.selection(), std::vector<size_t>{field});
  press(d.view(), Qt::Key_Right);
  press(d.view(), Qt::Key_Right);
  press(d.view(), Qt::Key_Down, Qt::ShiftModifier);  // Shift resizes: one step taller
  ObjectDialog dialog(d, field);
  // Input widgets are found by their object names. If a dialog renames one, findChild returns null
  // and the test crashes rather than fails.
  dialog.findChild<QLineEdit*>("expression")->setText("UPPER(MAKE) + \" \"");
  // Calls the step behind the OK button directly, so no modal loop is needed; the messages are
  // printed to tell why a refusal happened.
  ASSERT_TRUE(dialog.tryAccept()) << ::testing::PrintToString(messages());
  ASSERT_TRUE(d.command("Save"));
  EXPECT_FALSE(m.modified());

  // Read from disk, so the checks below see what was written and not what the model still holds.
  Layout again = Layout::open(path);
  const LayoutRecord& r = again.records()[field];
  EXPECT_NEAR(r.hpos, before.hpos + 2 * m.gridStep(), 0.001);
  EXPECT_NEAR(r.vpos, before.vpos, 0.001);
  EXPECT_NEAR(r.height, before.height + m.gridStep(), 0.001);
  EXPECT_EQ(r.expr, "UPPER(MAKE) + \" \"");
  // Another reader of the format sees the same.
  std::string out = testing::python(dir, "import dbfread, shutil\nshutil.copy('cars.frt', 'cars.fpt')\n"
                                         "for r in dbfread.DBF('cars.frx'):\n"
                                         "  if r['OBJTYPE'] == 8: print(r['EXPR'], r['HPOS'])\n");
  // Python prints the position as a float. The expected text adds ".0" to an integer, so the moved
  // position has to be a whole number.
  EXPECT_EQ(out, "UPPER(MAKE) + \" \" " + std::to_string(static_cast<int>(before.hpos + 2 * m.gridStep())) + ".0\n")
      << out;
}

// The expected text is taken from the expression compiler itself, so rewording its error does not
// break the test.
TEST_F(DesignerTest, AnExpressionThatDoesNotCompileIsRefusedWithTheRunTimesText) {
  std::string path = write(small(), "cars.frx");
  std::string bytes = slurp(path);
  FileEntry entry = fileEntry(path);
  std::string expected;
  try {
    rt::Expr::compile("MAKE +");
  } catch (const rt::Error& e) {
    expected = e.message();
  }
  // An empty text would be found in every message, and the comparison below would prove nothing.
  ASSERT_FALSE(expected.empty());
  {
    // The block ends the designer's life before the file is compared, so anything written on
    // closing or destruction would be noticed too.
    Designer d(path);
    size_t field = firstOf(d.model(), obj::Field);
    ObjectDialog dialog(d, field);
    dialog.findChild<QLineEdit*>("expression")->setText("MAKE +");
    EXPECT_FALSE(dialog.tryAccept());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(expected), std::string::npos) << messages()[0];
    // A print-when condition is checked the same way.
    dialog.findChild<QLineEdit*>("expression")->setText("MAKE");
    dialog.findChild<QLineEdit*>("printwhen")->setText("(MAKE = ");
    EXPECT_FALSE(dialog.tryAccept());
    EXPECT_FALSE(d.model().modified());
    EXPECT_TRUE(d.close());  // nothing changed: no question
  }
  // One message for each of the two refusals, and none for closing.
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_FALSE(changed(entry, fileEntry(path)));
  // The entry would give away a rewrite, the bytes a change in content; neither may have happened.
  EXPECT_EQ(slurp(path), bytes);
}

// The model's edits return an empty string when done and the reason when refused, so each check
// against "" tells one from the other.
TEST_F(DesignerTest, ProtectedModeRefusesToRemoveWhatTheLayoutHeldAndSaysWhy) {
  std::string path = write(small(), "cars.frx");
  FileEntry entry = fileEntry(path);
  {
    Designer d(path, guarded());
    DesignerModel& m = d.model();
    size_t field = firstOf(m, obj::Field);
    m.select(field);
    press(d.view(), Qt::Key_Delete);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("protected"), std::string::npos) << messages()[0];
    EXPECT_EQ(m.record(field).objtype, obj::Field);
    // Its expression stays; its place and font may change; an object added now may go again.
    LayoutRecord r = m.record(field);
    r.expr = "MODEL";
    EXPECT_NE(m.setRecord(field, r), "");
    // Read afresh, because r still carries the refused expression and would be turned down again
    // for that.
    r = m.record(field);
    r.fontsize = 14;
    EXPECT_EQ(m.setRecord(field, r), "");
    EXPECT_NE(m.addBand(band::Summary), "");
    EXPECT_NE(m.deleteBand(0), "");
    EXPECT_NE(m.setDataEnvironment("Name = \"x\""), "");
    // A new object becomes the selection, which is why deleteSelection removes the box and not the
    // protected field selected earlier.
    ASSERT_EQ(m.addObject(obj::Box, 0, 0), "");
    EXPECT_EQ(m.deleteSelection(), "");
    // Exactly three edits were accepted: the font, the box added and the box deleted. The refused
    // ones left nothing in the history to undo.
    for (int i = 0; i < 3; ++i) m.undo();  // the box comes and goes again, and the font is as it was
    EXPECT_FALSE(m.modified());
    EXPECT_TRUE(d.close());
  }
  EXPECT_FALSE(changed(entry, fileEntry(path)));
}

TEST_F(DesignerTest, TheLabelDesignerKeepsTheColumnsAcross) {
  Builder b(Layout::Kind::Label);
  // These values sit in the header record, outside the bands and objects being edited, so the test
  // can see whether an edit and a save carry them through.
  b.header().vpos = 3, b.header().width = 25000, b.header().height = 1500, b.header().hpos = 2562;
  b.band(band::PageHeader, 0);
  b.band(band::Detail, 10000);
  b.band(band::PageFooter, 0);
  b.field(1, "NAME", 500, 500, 20000);
  std::string path = write(b.layout(), "names.lbx");
  Designer d(path);
  EXPECT_EQ(d.objectName(), "Label Designer");
  DesignerModel& m = d.model();
  EXPECT_TRUE(m.isLabel());
  EXPECT_NE(m.addBand(band::GroupHeader, "NAME"), "");  // a label is its detail band
  m.select(firstOf(m, obj::Field));
  // A real edit comes before the save, so the file checked below was written from a changed
  // layout.
  EXPECT_EQ(m.nudge(0, 1, false), "");
  ASSERT_TRUE(d.command("Save"));
  Layout again = Layout::open(path);
  EXPECT_EQ(again.kind(), Layout::Kind::Label);
  const LayoutRecord* h = again.header("WINDOWS");
  // Fatal on purpose: the lines below go through this pointer.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->vpos, 3);
  EXPECT_EQ(h->width, 25000);
  EXPECT_EQ(h->height, 1500);
  EXPECT_EQ(h->hpos, 2562);
}

TEST_F(DesignerTest, UndoingEveryEditGivesTheOriginalRecordForRecord) {
  DesignerModel m(salesReport(), dir.file("sales.frx"));
  // A copy of the records; a reference would follow the edits and always compare equal.
  const std::vector<LayoutRecord> original = m.layout().records();
  size_t field = firstOf(m, obj::Field);
  m.select(field);
  ASSERT_EQ(m.nudge(1, 1, false), "");
  // Taken after the nudge, so setting the record changes the expression and keeps the new place.
  LayoutRecord r = m.record(field);
  r.expr = "UPPER(payment)";
  ASSERT_EQ(m.setRecord(field, r), "");
  // Adds a header and a footer but counts as one step, so three undos take back all three edits.
  ASSERT_EQ(m.addBand(band::GroupHeader, "YEAR(sale_date)"), "");
  const std::vector<LayoutRecord> edited = m.layout().records();
  EXPECT_TRUE(m.modified());
  for (int i = 0; i < 3; ++i) m.undo();
  EXPECT_FALSE(m.canUndo());
  EXPECT_TRUE(m.layout().records() == original);
  EXPECT_FALSE(m.modified());
  for (int i = 0; i < 3; ++i) m.redo();
  EXPECT_TRUE(m.layout().records() == edited);
  // A refused edit is no step at all.
  r.expr = "UPPER(";
  EXPECT_NE(m.setRecord(field, r), "");
  // Had the refused edit been recorded, this would undo only that and leave the layout equal to
  // edited. Instead the group goes, and the number of records is back to the original.
  m.undo();
  EXPECT_TRUE(m.layout().records() != edited);
  EXPECT_EQ(m.layout().records().size(), original.size());
}

// Bands: what an edit of the bands does to the objects below and in them; the layout still runs.
TEST_F(DesignerTest, BandEditsMoveTheObjectsBelowAndKeepEachInItsBand) {
  // bandsAfter is counted from the seven bands of salesReport.
  struct Case {
    const char* what;
    std::function<std::string(DesignerModel&)> edit;
    int bandsAfter;
  };
  // Finds the first band with the code in the model as it is now; without a match it returns the
  // number of bands, which is no valid index.
  auto bandOf = [](DesignerModel& m, int code) {
    auto bs = m.bands();
    for (size_t i = 0; i < bs.size(); ++i)
      if (bs[i].code == code) return i;
    return bs.size();
  };
  // A group's header and footer come and go together: adding a group gives 7 + 2 = 9 bands, and
  // deleting only the footer gives 7 - 2 = 5. Removing the title takes just one, leaving 6.
  const Case cases[] = {
      {"page header taller", [&](DesignerModel& m) { return m.setBandHeight(bandOf(m, band::PageHeader), 6000); }, 7},
      {"group added", [](DesignerModel& m) { return m.addBand(band::GroupHeader, "sale_id"); }, 9},
      {"outer group removed by its footer", [&](DesignerModel& m) { return m.deleteBand(bandOf(m, band::GroupFooter)); }, 5},
      {"title removed", [&](DesignerModel& m) { return m.deleteBand(bandOf(m, band::Title)); }, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesignerModel m(salesReport(), dir.file("sales.frx"));
    // Each object by its band's caption and its offset in the band, before and after.
    auto places = [](const DesignerModel& m) {
      std::map<std::string, std::pair<std::string, double>> out;
      auto bs = m.bands();
      for (size_t i : m.objects()) {
        const auto& r = m.record(i);
        const auto& b = bs[m.bandAt(r.vpos)];
        // Twelve characters keep the kind of band and drop the rest: "Group Header 1: payment"
        // becomes "Group Header". A group's number or expression may then change without counting
        // as a move to another band.
        out[r.expr + "@" + std::to_string(r.hpos)] = {b.caption.substr(0, 12), r.vpos - b.top};
      }
      return out;
    };
    auto before = places(m);
    ASSERT_EQ(c.edit(m), "");
    EXPECT_EQ(static_cast<int>(m.bands().size()), c.bandsAfter);
    auto after = places(m);
    // Goes over the objects left after the edit, since those of a removed band are gone. Each
    // survivor must have existed before, in the same kind of band and at the same offset.
    for (const auto& [key, place] : after) {
      auto was = before.find(key);
      ASSERT_NE(was, before.end()) << key;
      EXPECT_EQ(place.first, was->second.first) << key;
      EXPECT_NEAR(place.second, was->second.second, 0.01) << key;
    }
    // The band engine reads the edited layout as the designer shows it.
    auto def = [](const char* name, char type, int width, int dec = 0) {
      rt::FieldDef f;
      f.name = name, f.type = type, f.width = width, f.decimals = dec;
      return f;
    };
    // The layout reads its fields from the current work area, so the cursor has every column that
    // salesReport names.
    auto& cur = rt::session().createCursor("result", {def("SALE_ID", 'C', 7), def("SALE_DATE", 'D', 8), def("AMOUNT", 'N', 10, 2),
                                                       def("PAYMENT", 'C', 10), def("SALE_NOTES", 'M', 4)});
    cur.appendBlank();
    cur.replace("PAYMENT", rt::Value::text("Cash"));
    EXPECT_NO_THROW(runLayout(m.layout()));
    // The next case creates a cursor of the same name.
    rt::session().close(cur.number());
  }
  // The three bands every report has stay.
  DesignerModel m(salesReport(), dir.file("sales.frx"));
  EXPECT_NE(m.deleteBand(bandOf(m, band::Detail)), "");
}

TEST_F(DesignerTest, CopyPasteAlignAndOrder) {
  // Protection covers what the layout held at the start, so the original field and a pasted copy
  // can be told apart.
  DesignerModel m(small(), dir.file("cars.frx"), guarded());
  size_t text = firstOf(m, obj::Text), field = firstOf(m, obj::Field);
  m.select(field);
  m.copySelection();
  ASSERT_EQ(m.paste(), "");
  ASSERT_EQ(m.selection().size(), 1u);
  size_t copy = m.selection().front();
  // The copy is set one grid step aside, so it does not hide the original.
  EXPECT_NEAR(m.record(copy).hpos, m.record(field).hpos + m.gridStep(), 0.001);
  EXPECT_NE(m.record(copy).uniqueid, m.record(field).uniqueid);
  EXPECT_FALSE(m.isProtected(copy));
  EXPECT_EQ(m.deleteSelection(), "");  // a pasted copy is not protected
  m.select(text);
  // With true the field joins the selection instead of replacing it; aligning needs both.
  m.select(field, true);
  ASSERT_EQ(m.align(DesignerModel::AlignTo::Left), "");
  EXPECT_EQ(m.record(field).hpos, m.record(text).hpos);
  ASSERT_EQ(m.sendToBack(), "");  // both move before every other object, in their order
  EXPECT_EQ(m.objects().front(), m.selection().front());
  // Looked up again because sendToBack reorders the records, and the old index may now point to
  // another one.
  m.select(firstOf(m, obj::Text));
  ASSERT_EQ(m.bringToFront(), "");
  EXPECT_EQ(m.record(m.objects().back()).objtype, obj::Text);
}

// Takes the three answers to the save question in turn, each on a freshly written file and a new
// window.
TEST_F(DesignerTest, ClosingWithChangesAsksThroughTheHost) {
  struct Case {
    const char* answer;
    bool closes;
    bool written;
  };
  for (const Case& c : {Case{"No", true, false}, Case{"Cancel", false, false}, Case{"Yes", true, true}}) {
    SCOPED_TRACE(c.answer);
    std::string path = write(small(), "cars.frx");
    FileEntry entry = fileEntry(path);
    // Declared before the window, so the callback's reference stays valid for as long as the
    // window exists.
    int reported = 0;
    Designer d(path);
    d.onClosed = [&] { ++reported; };
    d.show();
    d.model().select(firstOf(d.model(), obj::Field));
    ASSERT_EQ(d.model().nudge(0, 1, false), "");
    // Queued beforehand, because close asks its question and uses the answer before it returns.
    host->queue(rt::Answer::caption(c.answer));
    EXPECT_EQ(d.close(), c.closes);
    // The callback runs once for a window that really closed and not at all after Cancel.
    EXPECT_EQ(reported, c.closes ? 1 : 0);
    EXPECT_EQ(changed(entry, fileEntry(path)), c.written);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "Do you want to save the changes to cars.frx?");
    // Otherwise a question left from this round could satisfy the check on the last message in the
    // next.
    host->clearShown();
  }
}

// The window as a person sees it: bands with their bars, the objects in them, the selection's handles.
// With KV_SCREENSHOTS set the picture is written there.
TEST_F(DesignerTest, TheWindowDrawsTheBandsAndTheSelection) {
  std::string path = write(salesReport(), "sales.frx");
  Designer d(path);
  d.resize(1100, 760);
  d.show();
  DesignerModel& m = d.model();
  size_t field = firstOf(m, obj::Field);
  m.select(field);
  // The selection was made in the model, not through the window. The window is brought up to date
  // and pending events are handled before the picture is taken.
  d.refresh();
  QApplication::processEvents();
  // Points from toView are used below as pixels of this image, which holds at a device pixel ratio
  // of 1.
  QImage view = d.view()->grab().toImage();
  auto bands = m.bands();
  ASSERT_EQ(bands.size(), 7u);
  // A band's bar is grey across the view; the band above it is white paper.
  QPointF bar = d.view()->toView(0, bands[1].top + bands[1].height + kBandBar / 2);
  EXPECT_EQ(view.pixelColor(static_cast<int>(view.width() * 0.9), static_cast<int>(bar.y())), QColor(212, 208, 200));
  // The headings of this band start 1200 down, so at 200 there is only paper.
  QPointF paper = d.view()->toView(0, bands[1].top + 200);
  EXPECT_EQ(view.pixelColor(static_cast<int>(view.width() * 0.9), static_cast<int>(paper.y())), QColor(Qt::white));
  // The selected field's top left handle.
  QPointF corner = d.view()->toView(m.record(field).hpos, m.record(field).vpos);
  EXPECT_EQ(view.pixelColor(static_cast<int>(corner.x()), static_cast<int>(corner.y())), QColor(Qt::black));
  // Without a table open there is nothing to preview, and the window says so.
  ASSERT_TRUE(d.command("Preview"));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("No table is open"), std::string::npos) << messages()[0];
  // The two dialogs are built only for their pictures; band 2 is the group header.
  if (const char* shots = std::getenv("KV_SCREENSHOTS")) {
    d.grab().save(QString(shots) + "/report-designer.png");
    ObjectDialog o(d, field);
    o.adjustSize();
    o.grab().save(QString(shots) + "/field-dialog.png");
    BandDialog b(d, 2);
    b.adjustSize();
    b.grab().save(QString(shots) + "/band-dialog.png");
  }
}

// Expected places are computed with the model's own snapped, so the test does not depend on the
// size of a grid step.
TEST_F(DesignerTest, DraggingAnObjectLandsItOnTheGridAndDraggingABarSizesTheBand) {
  std::string path = write(small(), "cars.frx");
  Designer d(path);
  DesignerModel& m = d.model();
  size_t field = firstOf(m, obj::Field), text = firstOf(m, obj::Text);
  double step = m.gridStep();
  LayoutRecord was = m.record(field);
  // 2.4 steps right and 0.3 down: the field lands two steps right, on the grid.
  drag(d.view(), was.hpos + 100, was.vpos + 100, was.hpos + 100 + 2.4 * step, was.vpos + 100 + 0.3 * step);
  EXPECT_NEAR(m.record(field).hpos, m.snapped(was.hpos + 2.4 * step), 0.01);
  EXPECT_NEAR(std::fmod(m.record(field).hpos, step), 0, 0.01);
  EXPECT_NEAR(m.record(field).vpos, m.snapped(was.vpos), 0.01);
  // The page header's bar dragged down by three steps: the band grows, the detail field moves with it.
  auto header = m.bands()[0];
  // At 50000 across, the press is to the right of the heading and the field, which end at 11000
  // and 16250, so only the bar can be caught.
  double bar = header.top + header.height + kBandBar / 2, vpos = m.record(field).vpos;
  drag(d.view(), 50000, bar, 50000, bar + 3 * step);
  EXPECT_NEAR(m.bands()[0].height, m.snapped(header.height + 3 * step), 0.01);
  // The field moves by what the band really grew after snapping, not by the raw distance of the
  // mouse.
  EXPECT_NEAR(m.record(field).vpos, vpos + m.bands()[0].height - header.height, 0.01);
  // The heading lies inside the resized band, above its bar, and keeps its place.
  EXPECT_EQ(m.record(text).vpos, small().records()[text].vpos);
  // Three steps, three undos.
  for (int i = 0; i < 2; ++i) m.undo();
  EXPECT_FALSE(m.modified());
}

TEST_F(DesignerTest, BandAndVariableDialogsTakeOnlyWhatCompiles) {
  std::string path = write(salesReport(), "sales.frx");
  Designer d(path);
  DesignerModel& m = d.model();
  size_t group = 2;  // the group header
  // Guards the fixed index: title 0, page header 1, group header 2.
  ASSERT_EQ(m.bands()[group].code, band::GroupHeader);
  {
    BandDialog b(d, group);
    b.findChild<QLineEdit*>("expression")->setText("LEFT(payment,");
    EXPECT_FALSE(b.tryAccept());
    // A refused dialog keeps working, so the entry can be corrected and accepted in the same one.
    b.findChild<QLineEdit*>("expression")->setText("LEFT(payment, 2)");
    b.findChild<QCheckBox*>("newpage")->setChecked(true);
    ASSERT_TRUE(b.tryAccept());
  }
  const LayoutRecord& g = m.record(m.bands()[group].record);
  EXPECT_EQ(g.expr, "LEFT(payment, 2)");
  EXPECT_TRUE(g.pagebreak);
  EXPECT_EQ(m.bands()[group].caption, "Group Header 1: LEFT(payment, 2)");
  // The footer, two bands further on, takes its caption from the same group, so an edit of the
  // header shows in both.
  EXPECT_EQ(m.bands()[4].caption, "Group Footer 1: LEFT(payment, 2)");
  VariablesDialog v(d);
  v.findChild<QLineEdit*>("name")->setText("nTotal");
  v.findChild<QLineEdit*>("value")->setText("amount *");
  EXPECT_FALSE(v.apply());
  v.findChild<QLineEdit*>("value")->setText("amount * 2");
  // The list's positions match the calculation codes, so entry 2 is stored as totaltype 2.
  v.findChild<QComboBox*>("calculate")->setCurrentIndex(2);
  ASSERT_TRUE(v.apply());
  ASSERT_EQ(m.variables().size(), 1u);
  const LayoutRecord& var = m.record(m.variables()[0]);
  EXPECT_EQ(var.name, "nTotal");
  EXPECT_EQ(var.totaltype, 2);
  // No reset was chosen in the dialog, so this is the value it gives by itself.
  EXPECT_EQ(var.resettotal, 1);
  EXPECT_EQ(messages().size(), 2u);  // the two refusals
}

// designLayout: modal until the window closes; the answer is whether the file was written meanwhile,
// also when it was written within the same second with the same size.
TEST_F(DesignerTest, DesignLayoutWaitsForTheWindowAndTellsWhetherTheFileChanged) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save);
    std::string path = write(small(), "cars.frx");
    bool disabled = true;
    // Set before designLayout is called, because that call blocks; the timer fires inside its
    // event loop and plays the user.
    QTimer::singleShot(0, [&] {
      // designLayout hands out no pointer to its window, so it is searched for among the visible
      // top-level widgets.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<Designer*>(w);
        if (!d || !d->isVisible()) continue;
        // A disabled command returns false and does nothing.
        disabled = !d->command("Save As...");
        if (save) {
          d->model().select(firstOf(d->model(), obj::Field));
          d->model().nudge(1, 0, false);
          // Saved before closing, so no question comes up and no answer has to be queued.
          d->command("Save");
        }
        // Without this designLayout would never return.
        d->close();
      }
    });
    DesignerOptions o = guarded();
    o.quietRightButton = true, o.disabledCommands = {"Save As..."};
    EXPECT_EQ(designLayout(path, o), save);
    EXPECT_TRUE(disabled);
  }
}

TEST_F(DesignerTest, PreviewRunsTheLayoutAsEditedOverTheSelectedArea) {
  std::string path = write(small(), "cars.frx");
  rt::FieldDef make;
  make.name = "MAKE", make.width = 10;
  // Made before the designer, so it is the selected area when the preview runs.
  auto& cur = rt::session().createCursor("vxtemp01", {make});
  cur.appendBlank();
  cur.replace("MAKE", rt::Value::text("Audi"));
  Designer d(path);
  DesignerModel& m = d.model();
  size_t field = firstOf(m, obj::Field);
  LayoutRecord r = m.record(field);
  // The file still says MAKE, which would print "Audi". Only the edited layout can print "AUDI".
  r.expr = "UPPER(MAKE)";
  ASSERT_EQ(m.setRecord(field, r), "");
  Document doc = m.preview();
  ASSERT_EQ(doc.pages.size(), 1u);
  std::vector<std::string> texts;
  for (const auto& it : doc.pages[0].items) texts.push_back(it.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "AUDI"), texts.end()) << ::testing::PrintToString(texts);
  // The window's preview opens on the same pages and waits until it is closed.
  int pages = 0;
  // The preview command blocks until its window closes, so a timer counts the pages and closes it
  // from within.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) pages = p->pageCount(), p->close();
  });
  ASSERT_TRUE(d.command("Print Preview"));
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
  EXPECT_TRUE(m.modified());  // previewing saves nothing
}

// The menu request is sent directly as a context menu event, over the field, with the option on
// and then off.
TEST_F(DesignerTest, TheRightMouseButtonIsQuietWhenAsked) {
  std::string path = write(small(), "cars.frx");
  for (bool quiet : {true, false}) {
    SCOPED_TRACE(quiet);
    DesignerOptions o;
    o.quietRightButton = quiet;
    Designer d(path, o);
    d.show();
    size_t field = firstOf(d.model(), obj::Field);
    bool menu = false;
    // An open menu holds up sendEvent until it closes, so the timer closes it. In the quiet round
    // it finds no popup and leaves the flag alone.
    QTimer::singleShot(0, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) menu = true, popup->close();
    });
    QPointF at = d.view()->toView(d.model().record(field).hpos + 100, d.model().record(field).vpos + 100);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at.toPoint(), d.view()->mapToGlobal(at.toPoint()));
    QApplication::sendEvent(d.view(), &e);
    // Lets the timer run in the quiet round too, where no menu has run an event loop, before the
    // flag it refers to is read and goes out of scope.
    QApplication::processEvents();
    EXPECT_EQ(menu, !quiet);
    EXPECT_EQ(d.model().selection().empty(), quiet);  // a menu works on the object under the mouse
  }
}

// Saving such a layout works; it is the designer's constructor that refuses it, so no window comes
// into being.
TEST_F(DesignerTest, ACharacterLayoutHasNoDesigner) {
  Builder b(Layout::Kind::Report, "DOS");
  b.band(band::Detail, 1);
  std::string path = write(b.layout(), "chars.frx");
  EXPECT_THROW(Designer d(path), rt::Error);
}

}  // namespace
}  // namespace rpt
