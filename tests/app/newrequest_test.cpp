// A request built from nothing as a user builds it, through the windows: in the request manager the New
// Request command and its dialog, then the request editor (data items of one sample table, the live
// design preview, a sort and a filter), Save As into a folder, and the request found again in the list.
// Then, for each destination the Output tab offers a detail request, the request opened from the list,
// its output set and saved, and the request run from the list: its file (or the printer's job, or the
// mailed copy) read back by a reader of the format's own (samples/newrequest.py) and compared with the
// sample table as dbfread reads it; the preview and browse windows seen and closed. A detail request's
// Output tab offers no labels or form: those are request types of their own, and a label request walks
// its own road below. The dialog's other request types walk theirs from a table: each built on its own Data
// Items tab, run from the list, and its output read back against the sample tables (samples/requesttypes.py).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeView>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/privatecups.h"
#include "../runtime/table/tempdir.h"
#include "../support/programs.h"
#include "shell/values.h"
#include "editor/filters/filterlinewindow.h"
#include "editor/newrequestwindow.h"
#include "editor/vxlblpckwindow.h"
#include "editor/vxsaveaswindow.h"
#include "managerrun.h"
#include "model/crqstitem.h"
#include "model/orequest.h"
#include "reports/preview.h"
#include "runtime/expr/chars.h"
#include "ui/activex.h"
#include "ui/vx80listbox.h"
#include "workbench/cntdataitemsfull.h"
#include "workbench/cntdetail.h"
#include "workbench/cntfilteredit.h"
#include "workbench/cntlabelitems.h"
#include "workbench/cntoptlist.h"
#include "workbench/cntoptsendto.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/cntpreview.h"
#include "workbench/cntreqtabs.h"
#include "workbench/cntoptreport.h"
#include "workbench/cntsortfull.h"
#include "workbench/cntsumbuttons.h"
#include "workbench/cntxtabitems.h"
#include "workbench/emailoptions.h"
#include "workbench/frmemailoptions.h"
#include "workbench/frmvxreport.h"

namespace app {
namespace {

// Clicks the shown button of this caption in a window; false when there is none.
bool clickButton(QWidget& window, const QString& caption) {
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
    if (b->isVisible() && b->isEnabled() && b->text().remove('&') == caption) {
      b->click();
      return true;
    }
  return false;
}

// The focus leaves a box, as a click elsewhere takes it.
void leave(QWidget* box) {
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(box, &out);
}

// Picks the entry of this text in a drop-down list as the user does; false when it has none.
bool pick(QComboBox* box, const QString& text) {
  const int at = box ? box->findText(text, Qt::MatchStartsWith) : -1;
  if (at < 0) return false;
  box->setCurrentIndex(at);
  emit box->activated(at);
  return true;
}

// Clicks a tab of the editor's tabs with the mouse.
void clickTab(QTabWidget& tabs, int page) {
  QTabBar* bar = tabs.tabBar();
  const QPoint at = bar->tabRect(page - 1).center();
  QMouseEvent down(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &down);
  QApplication::sendEvent(bar, &up);
}

// Makes the row whose name (third column) is `name` the list's only selected and current row.
bool chooseRow(ui::vx80listbox* list, const std::string& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->cell(i, 2) == name || list->item(i)->text().toStdString() == name) {
      list->clearSelection();
      list->setCurrentRow(i);
      list->item(i)->setSelected(true);
      return true;
    }
  return false;
}

std::string trimmed(const std::string& s) { return std::string(shell::text::trimAll(s)); }

// The editor's tabs docked in its window, as the pin button docks them (the user's last editing may have
// left them docked already), and its Data Items tab clicked, with the group of data items chosen; nullptr
// (after failing) when the tab is not the panel expected.
template <class Panel>
Panel* itemsTab(workbench::frmvxreport& editor, const char* group) {
  auto* tabs = editor.findChild<workbench::cntreqtabs*>();
  if (!tabs || !tabs->isVisible()) editor.cntButtons().click("chkPin");
  auto* items = tabs ? dynamic_cast<Panel*>(tabs->Interface(2)) : nullptr;
  if (!items) {
    ADD_FAILURE() << "no Data Items tab of its kind";
    return nullptr;
  }
  clickTab(*tabs, 2);
  if (!pick(items->cboGroup, group)) ADD_FAILURE() << "no group " << group;
  return items;
}

// Save As with the name and title typed in, the name box left with Tab as the user leaves it.
void saveAs(workbench::frmvxreport& editor, const char* name, const char* title) {
  ui::testing::whenModalIs<editor::windows::vxsaveas>([name, title](editor::windows::vxsaveas& save) {
    save.nameBox()->setFocus();
    save.nameBox()->setText(name);
    press(save.nameBox(), Qt::Key_Tab);
    save.titleBox()->setText(title);
    ui::testing::shoot(save, "road-save-as");
    save.okButton()->click();
  });
  editor.cntButtons().click("cmdSaveAs");
}

// The cars of the sample as a reader of DBF files of its own reads them: per car of the filter, in the
// sort's order, its number, colour, year and asking price as the report's pictures show them.
std::vector<std::vector<std::string>> sampleCars(const std::string& sample, bool sorted) {
  const std::string code = R"(
import sys
from dbfread import DBF
rows = [r for r in DBF(sys.argv[1] + "/CARS.DBF", lowernames=True, ignore_missing_memofile=True)]
if sys.argv[2] == "sorted":
    rows = sorted((r for r in rows if r["year"] == 2025), key=lambda r: -r["asking"])
for r in rows:
    print("\t".join([r["car_id"].strip(), r["colour"].strip(), str(int(r["year"])), f"{r['asking']:,.2f}"]))
)";
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(kvtest::runPythonCode(code, {sample, sorted ? "sorted" : "stored"}).output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream cols(line);
    for (std::string c; std::getline(cols, c, '\t');) cells.push_back(c);
    out.push_back(cells);
  }
  return out;
}

// The values the preview's detail band shows for the first row.
std::vector<std::string> detailRow(workbench::frmvxreport& editor) {
  std::vector<std::string> shown;
  auto* preview = editor.findChild<workbench::cntpreview*>();
  if (!preview) return shown;
  preview->refreshTick();
  if (!preview->sample().status().empty()) ADD_FAILURE() << preview->sample().status();
  auto* detail = dynamic_cast<workbench::cntdetail*>(preview->band("Detail"));
  if (!detail) return shown;
  for (int i = 1; auto* l = detail->itemLabel(i); ++i) shown.push_back(trimmed(l->Caption()));
  return shown;
}


// The files of a folder and their sizes.
std::map<std::string, uintmax_t> filesOf(const std::string& folder) {
  std::map<std::string, uintmax_t> out;
  std::error_code e;
  for (const auto& f : std::filesystem::directory_iterator(folder, e))
    if (f.is_regular_file()) out[f.path().filename().string()] = f.file_size();
  return out;
}

// What a window that came up during a run says: its title and its message's text.
std::string windowText(QWidget& w) {
  std::string text = w.windowTitle().toStdString();
  if (auto* box = qobject_cast<QMessageBox*>(&w)) text += ": " + box->text().toStdString();
  return text;
}

// Each modal window that comes up while the flag is set: once it has had its turns to draw itself, recorded,
// shot and closed, as a user closes a window that is in the way.
void closeWhatComesUp(std::shared_ptr<bool> on, std::vector<std::string>& seen, const std::string& shot,
                      QPointer<QWidget> up = nullptr, int shown = 0) {
  QTimer::singleShot(0, [on, &seen, shot, up, shown] {
    if (!*on) return;
    QWidget* w = QApplication::activeModalWidget();
    // A report's preview form is ready once its preview window stands in it.
    const bool ready = w && (w->windowTitle() != "Report Preview" || w->findChild<rpt::PreviewWindow*>());
    if (w && w == up.data() && shown >= 200 && ready) {
      seen.push_back(windowText(*w));
      ui::testing::shoot(*w, (shot + "-" + std::to_string(seen.size())).c_str());
      // The window's own Close, Cancel or OK, as the user takes it.
      if (!clickButton(*w, "Close") && !clickButton(*w, "Cancel") && !clickButton(*w, "OK")) w->close();
      return closeWhatComesUp(on, seen, shot);
    }
    closeWhatComesUp(on, seen, shot, w, w && w == up.data() ? shown + 1 : 0);
  });
}


// The name as the user types it, and as the request is saved (blanks become underscores).
constexpr const char* kTyped = "CARS OF 2025";
constexpr const char* kName = "CARS_OF_2025";
constexpr const char* kLabels = "BUYER_ADDRESSES";

// A destination the Output tab offers: the output type picked from its list, the format picked in the
// type's own panel, and where it is sent; the reader of newrequest.py that reads what came out, and the
// extension of the file the run writes ("" where no file comes out).
struct Destination {
  const char* type;
  const char* format;  // a row of the type's format list, or ""
  const char* sendTo;  // an entry of the send-to list, or "" to keep the one the type gives
  const char* reader;  // "" where nothing is read
  const char* ext;     // "" where no file comes out
  const char* window = "";  // the title of the window the run shows, closed again as a user closes it
  bool mail = false;        // mailed too, by the mail server of the e-mail options
};

const Destination kDestinations[] = {
    {"Report-Columns", "", "Screen", "", "", "Report Preview"},
    {"Report-Columns", "", "Printer", "printed", ""},  // the printer of the suite's own print system
    {"Report-Columns", "", "PDF", "pdf", "PDF"},
    {"Report-Columns", "", "Excel Formatted", "xlsx", "XLSX"},  // an XLSX workbook, named so
    {"Report-Columns", "", "Word Document", "rtf", "DOC"},      // RTF under that name
    {"Report-Columns", "", "RTF Document", "rtf", "RTF"},
    {"Report-Columns", "", "OpenOffice Calc", "ods", "ODS"},
    {"Report-Columns", "", "OpenOffice Writer", "odt", "ODT"},
    {"Report-Columns", "", "TIFF Picture", "tif", "TIF"},
    {"Report-Columns", "", "HTML Document (Web)", "htm", "HTM"},
    {"Report-Columns", "", "XML Formatted Document (with XSD)", "xmlreport", "XML"},
    {"Excel Data Only", "", "", "xlsx", "XLSX"},
    {"Excel Chart", "", "", "xlsx", "XLSX"},
    {"Excel Pivot Table", "", "", "pivot", "XLSX"},
    {"Data Browser", "", "", "", "", "Request: CARS_OF_2025 [Read Only]"},
    {"Text File", "Comma Delimited", "", "csv", "CSV"},
    {"Text File", "Tab Delimited", "", "tab", "TXT"},
    {"Text File", "SDF", "", "sdf", "SDF"},
    {"Spreadsheet (non Excel)", "", "", "xlsx", "XLSX"},
    {"DBF Table", "DBF File", "", "dbf", "DBF"},
    {"DBF Table", "2x DBF", "", "dbf", "DBF"},
    {"XML File", "None", "", "xml", "XML"},
    {"XML File", "Standard Stylesheet", "", "xml", "XML"},
    {"Report-Columns", "", "PDF", "", "PDF", "", true},  // the mailed copy is read
};

// The tests' mail server: every message it takes is kept as N.eml in a folder of its own.
class MailSink {
 public:
  MailSink() {
    kvtest::RunOptions options;
    options.errors = false;  // its output says the port, nothing else
    sink_ = std::make_unique<kvtest::BackgroundProgram>(
        "python3", std::vector<std::string>{KV_SOURCE_DIR "/tests/platform/fixtures/smtpsink.py", dir_.path(), "plain"},
        options);
    port_ = sink_->started() ? std::atoi(sink_->readLine().c_str()) : 0;
  }
  int port() const { return port_; }
  std::string message(int n) const { return dir_.file(std::to_string(n) + ".eml"); }

 private:
  rt::testing::TempDir dir_;
  std::unique_ptr<kvtest::BackgroundProgram> sink_;
  int port_ = 0;
};

// Sets the output on the Output tab of the editor that is up and saves it; what the tab shows.
void chooseOutput(workbench::frmvxreport& editor, const char* request, const Destination& d, int mailPort,
                  std::string& problem) {
  auto* tabs = editor.findChild<workbench::cntreqtabs*>();
  if (!tabs) return void(problem = "no tabs");
  clickTab(*tabs, 5);
  auto* output = dynamic_cast<workbench::cntoutputoptions*>(tabs->Interface(5));
  if (!output) return void(problem = "no Output tab");
  if (!pick(output->cboType, d.type)) return void(problem = std::string("no output type ") + d.type);
  if (*d.format) {
    auto* formats = output->findChild<workbench::cntoptformats*>();
    QList<QListWidgetItem*> rows = formats ? formats->list->findItems(d.format, Qt::MatchEndsWith) : QList<QListWidgetItem*>{};
    if (rows.isEmpty()) return void(problem = std::string("no format ") + d.format);
    formats->list->setCurrentItem(rows.front());
  }
  auto* sendTo = output->findChild<workbench::cntoptsendto*>();
  if (!sendTo) return void(problem = "no send-to panel");
  if (*d.sendTo) {
    if (!pick(sendTo->cboSendTo, d.sendTo)) return void(problem = std::string("no send-to ") + d.sendTo);
  } else if (*d.ext) {
    // A file of the type's own: the user names it, since a name in the box keeps its extension.
    sendTo->txtFile->setText(QString("%1.%2").arg(request, d.ext));
    emit sendTo->txtFile->editingFinished();
  }
  if (d.mail) {
    if (!sendTo->chkEmail->isChecked()) sendTo->chkEmail->click();
    sendTo->txtEmail->setPlainText("buyer@site.example");
    leave(sendTo->txtEmail);
    ui::testing::whenModalIs<workbench::frmemailoptions>([&, mailPort](workbench::frmemailoptions& options) {
      if (options.chkDefault->isChecked()) options.chkDefault->click();
      pick(options.cboEmailOpts, workbench::EmailOptionsLogic::kOtherServer);
      options.txtServer->setText(QString("smtp://127.0.0.1:%1").arg(mailPort));
      options.txtFromEmail->setText("road@site.example");
      options.txtSubject->setText("Cars of 2025");
      ui::testing::shoot(options, "road-email-options");
      options.cmdOK->click();
    });
    sendTo->cmdEmail->click();
  }
  ui::testing::shoot(editor, (std::string("road-output-") + d.type + "-" + d.format + d.sendTo).c_str());
  if (editor.cntButtons().saveEnabled()) editor.cntButtons().click("cmdSave");
  if (editor.cntButtons().saveEnabled()) problem = "not saved";
}

// Sets the output as above and closes the editor; what cannot be set is left unsaved, as the user leaves it.
void setOutput(workbench::frmvxreport& editor, const char* request, const Destination& d, int mailPort,
               std::string& problem) {
  chooseOutput(editor, request, d, mailPort, problem);
  if (editor.cntButtons().saveEnabled()) answerBox("No");
  editor.cntButtons().click("cmdClose");
}

// What a run to one destination gave.
struct Outcome {
  std::string problem;               // what went wrong on the way
  std::vector<std::string> windows;  // the windows that came up during the run
  std::string file;                  // the file it wrote, in the output folder
  std::vector<std::string> written;  // every file it wrote or changed there
  std::string read;                  // what the reader made of it
};

class NewRequestRoad : public ManagerRun {
 protected:
  // The printer of the suite: a private CUPS daemon whose default queue makes PDF files.
  static void SetUpTestSuite() { cups_ = new plat::testing::PrivateCups; }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }

  // For each destination: the request opened from the list, its output set on the Output tab and saved,
  // the editor closed, and the request run from the list.
  template <class Destinations>
  void runToEachDestination(reqmgr::rmxreqmgr& w, const char* request, const Destinations& destinations,
                            const char* reader = "newrequest.py") {
    QTreeView* list = w.list()->detailsView();
    for (const Destination& d : destinations) {
      Outcome& o = outcomes_.emplace_back();
      list->setCurrentIndex(w.list()->model()->index(listRow(w, request), 0));
      ui::testing::whenModalIs<workbench::frmvxreport>(
          [&](workbench::frmvxreport& editor) { setOutput(editor, request, d, mail_.port(), o.problem); },
          // Opening a request reads its sample, whose polling for Esc runs many turns of the event loop.
          10000000);
      press(list, Qt::Key_E, Qt::ControlModifier);
      const std::string folder = home_ + "/OUTPUT";
      // What the run writes is what the folder holds afterwards.
      for (const auto& [name, size] : filesOf(folder)) std::filesystem::remove(folder + "/" + name);
      auto on = std::make_shared<bool>(true);
      closeWhatComesUp(on, o.windows, std::string("road-run-") + d.type + "-" + d.sendTo);
      press(list, Qt::Key_R, Qt::ControlModifier);
      *on = false;
      for (const auto& [name, size] : filesOf(folder)) {
        o.written.push_back(name);
        if (*d.ext && rt::chars::upper(name).ends_with(std::string(".") + d.ext)) o.file = folder + "/" + name;
      }
      if (!o.file.empty() && *d.reader)
        o.read = kvtest::runPython(std::string(KV_TEST_DIR) + "/samples/" + reader, {d.reader, o.file, home_ + "/SAMPLE"}).output;
      if (std::string(d.reader) == "printed") o.read = printedJob();
      if (d.mail) o.read = mailed(mail_.message(1));
    }
  }

  // Whether one job reached the suite's printer and was printed, as its print system's log says ("OK"):
  // the PDF printer's files go to a folder that every test of the machine that prints shares, and all of
  // the program's jobs have one name, so the job is known by the log of the test's own daemon.
  static std::string printedJob() {
    auto count = [](const std::string& log, const std::string& part) {
      size_t n = 0;
      for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
      return n;
    };
    // The job is printed once its daemon's log says so.
    const std::filesystem::path logs = std::filesystem::path(cups_->socket()).parent_path() / "log";
    plat::testing::waitFor(logs, [&] { return count(cups_->log(), "Job completed.") > jobs_ ? "done" : ""; });
    const std::string log = cups_->log();
    const size_t queued = count(log, "Queued on \"KvPdf\""), done = count(log, "Job completed.");
    return queued == jobs_ + 1 && done == jobs_ + 1 ? (++jobs_, std::string("OK\n"))
                                                   : "jobs queued " + std::to_string(queued) + ", printed " +
                                                         std::to_string(done) + ":\n" + log;
  }

  // What the reader makes of the PDF file the mail at `eml` carries, with its recipient and subject.
  std::string mailed(const std::string& eml) {
    const std::string pdf = home_ + "/mailed.pdf";
    const std::string code = R"(
import email, sys
m = email.message_from_binary_file(open(sys.argv[1], "rb"))
print(m["To"], "|", m["Subject"])
for part in m.walk():
    if part.get_filename():
        open(sys.argv[2], "wb").write(part.get_payload(decode=True))
        print(part.get_filename())
)";
    std::string out = kvtest::runPythonCode(code, {eml, pdf}).output;
    return out + kvtest::runPython(std::string(KV_TEST_DIR) + "/samples/newrequest.py", {"pdf", pdf, home_ + "/SAMPLE"}).output;
  }

  static plat::testing::PrivateCups* cups_;
  static size_t jobs_;  // the jobs the suite's printer has printed
  MailSink mail_;
  std::vector<Outcome> outcomes_;  // in the order of kDestinations

  // The request manager's list row of a request, or -1.
  static int listRow(reqmgr::rmxreqmgr& w, const QString& name) {
    QStandardItemModel* m = w.list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->item(r, 0)->text() == name) return r;
    return -1;
  }
};

plat::testing::PrivateCups* NewRequestRoad::cups_ = nullptr;
size_t NewRequestRoad::jobs_ = 0;

TEST_F(NewRequestRoad, ANewRequestBuiltThroughTheWindows) {
  std::vector<std::string> firstShown, sortedShown;
  std::string saved;
  int found = -1;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    chooseFolder(w, "Stock");
    ui::testing::whenModalIs<editor::windows::vxreqnew>([&](editor::windows::vxreqnew& dialog) {
      ui::testing::shoot(dialog, "road-new-request");
      ui::testing::whenModalIs<workbench::frmvxreport>([&](workbench::frmvxreport& editor) {
        auto* items = itemsTab<workbench::cntdataitemsfull>(editor, "Cars");
        ASSERT_NE(items, nullptr);
        auto* tabs = editor.findChild<workbench::cntreqtabs*>();
        for (const char* item : {"Car Number", "Colour", "Model Year", "Asking Price"}) {
          EXPECT_TRUE(chooseRow(items->List1, item)) << item;
          items->cmdAdd->click();
        }
        firstShown = detailRow(editor);
        ui::testing::shoot(editor, "road-data-items");

        // Sorted by the asking price, the dearest first.
        clickTab(*tabs, 4);
        auto* sorts = dynamic_cast<workbench::cntsortfull*>(tabs->Interface(4));
        ASSERT_NE(sorts, nullptr);
        EXPECT_TRUE(chooseRow(sorts->List1, "Asking Price"));
        sorts->cmdAdd->click();
        sorts->cmdDescending->click();
        ui::testing::shoot(editor, "road-sort");

        // Only the cars of 2025.
        clickTab(*tabs, 3);
        auto* filters = dynamic_cast<workbench::cntfilteredit*>(tabs->Interface(3));
        ASSERT_NE(filters, nullptr);
        filters->cmdAdd->click();
        editor::cfilterlineedit* line = filters->lineEditor;
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(pick(line->cboItem, "Model Year"));
        EXPECT_TRUE(pick(line->cboRel, "Equal to"));
        line->txtValue->setText("2025");
        emit line->txtValue->editingFinished();
        line->cmdAccept->click();
        sortedShown = detailRow(editor);
        ui::testing::shoot(editor, "road-filter");

        // Saved under a new name.
        saveAs(editor, kTyped, "Cars of 2025, dearest first");
        saved = trimmed(editor.logic().request()->text("RequestName"));
        ui::testing::shoot(editor, "road-saved");
        editor.cntButtons().click("cmdClose");
      });
      EXPECT_TRUE(clickButton(dialog, "OK"));
    });
    press(w.list()->detailsView(), Qt::Key_N, Qt::ControlModifier);
    found = listRow(w, kName);
    ui::testing::shoot(w, "road-manager");
    if (found >= 0) runToEachDestination(w, kName, kDestinations);
    screen.close();
  });
  EXPECT_TRUE(ok);
  const auto stored = sampleCars(home_ + "/SAMPLE", false);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(firstShown, stored.front()) << "the preview shows the first car";
  const auto cars = sampleCars(home_ + "/SAMPLE", true);
  ASSERT_FALSE(cars.empty());
  EXPECT_EQ(sortedShown, cars.front()) << "the dearest car of 2025";
  EXPECT_EQ(saved, kName);
  EXPECT_GE(found, 0) << "in the list of the folder Stock";
  ASSERT_EQ(outcomes_.size(), std::size(kDestinations));
  for (size_t i = 0; i < outcomes_.size(); ++i) {
    const Destination& d = kDestinations[i];
    const Outcome& o = outcomes_[i];
    SCOPED_TRACE(std::string(d.type) + " " + d.format + " to " + (*d.sendTo ? d.sendTo : "its file") + (d.mail ? " and mailed" : ""));
    EXPECT_EQ(o.problem, "");
    std::vector<std::string> windows;
    if (*d.window) windows.push_back(d.window);
    EXPECT_EQ(o.windows, windows) << "what came up during the run";
    if (*d.ext) {
      EXPECT_NE(o.file, "") << "a " << d.ext << " file among " << ::testing::PrintToString(o.written);
    }
    if (d.mail) {
      EXPECT_EQ(o.read, std::string("<buyer@site.example> | Cars of 2025\n") + kName + ".PDF\nOK\n");
    } else if (*d.reader) {
      EXPECT_EQ(o.read, "OK\n") << o.file;
    }
  }

}


// A label request from nothing: the Labels page of the New Request dialog, its label format, the buyers'
// names and cities on the label, saved, and run from the list into a PDF file of labels.
TEST_F(NewRequestRoad, ANewLabelRequestPrintsItsLabels) {
  static const Destination toPdf[] = {{"Labels", "", "PDF", "labels", "PDF"}};
  std::vector<std::string> steps;
  std::string saved;
  int found = -1;
  bool labelsPending = false;
  std::vector<bool> labelTabs;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    chooseFolder(w, "Customers");
    ui::testing::whenModalIs<editor::windows::vxreqnew>([&](editor::windows::vxreqnew& dialog) {
      clickTab(*dialog.pages(), 4);
      ui::testing::shoot(dialog, "road-new-labels");
      // The label format, as the picker offers it first.
      ui::testing::whenModalIs<editor::windows::vxlblpck>([&](editor::windows::vxlblpck& picker) {
        steps.push_back(picker.lstLabels()->currentItem() ? picker.lstLabels()->currentItem()->text(0).toStdString() : "");
        ui::testing::shoot(picker, "road-label-format");
        clickButton(picker, "OK");
        ui::testing::whenModalIs<workbench::frmvxreport>([&](workbench::frmvxreport& editor) {
          auto* items = itemsTab<workbench::cntlabelitems>(editor, "Buyers");
          ASSERT_NE(items, nullptr);
          auto* tabs = editor.findChild<workbench::cntreqtabs*>();
          for (const char* item : {"Buyer Name", "Buyer City"}) {
            EXPECT_TRUE(chooseRow(items->List1, item)) << item;
            items->cmdSelect->click();
          }
          ui::testing::shoot(editor, "road-label-items");
          // The label's items are changes to save, and the request's other tabs open.
          labelsPending = editor.cntButtons().saveEnabled();
          for (int page : {3, 5}) labelTabs.push_back(tabs->isTabEnabled(page - 1));
          saveAs(editor, "BUYER ADDRESSES", "Every buyer on a label");
          saved = trimmed(editor.logic().request()->text("RequestName"));
          editor.cntButtons().click("cmdClose");
        });
      });
      EXPECT_TRUE(clickButton(dialog, "OK"));
    });
    press(w.list()->detailsView(), Qt::Key_N, Qt::ControlModifier);
    found = listRow(w, kLabels);
    if (found >= 0) runToEachDestination(w, kLabels, toPdf);
    screen.close();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(steps, (std::vector<std::string>{"Address 2 across 4 in"}));
  EXPECT_TRUE(labelsPending) << "Save is enabled";
  EXPECT_EQ(labelTabs, (std::vector<bool>{true, true})) << "the Filters and Output tabs";
  EXPECT_EQ(saved, kLabels);
  ASSERT_GE(found, 0) << "in the list of the folder Customers";
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_EQ(outcomes_[0].problem, "");
  EXPECT_EQ(outcomes_[0].windows, std::vector<std::string>{});
  EXPECT_EQ(outcomes_[0].read, "OK\n") << ::testing::PrintToString(outcomes_[0].written);
}

// What the live preview shows, after its refresh: a line per band that holds items, the band's name and the
// texts of its items.
std::vector<std::string> previewShows(workbench::frmvxreport& editor) {
  std::vector<std::string> shown;
  auto* preview = editor.findChild<workbench::cntpreview*>();
  if (!preview) return {"no preview"};
  preview->refreshTick();
  if (!preview->sample().status().empty()) shown.push_back("status: " + preview->sample().status());
  for (workbench::cntpreviewband* band : preview->bandsInOrder()) {
    std::string line;
    for (const std::string& t : band->texts()) line += (line.empty() ? "" : " | ") + trimmed(t);
    if (!line.empty()) shown.push_back(band->content().name + ": " + line);
  }
  return shown;
}

// What the user builds on the Data Items tab of a request type, and what the preview showed after each step.
using Build = void (*)(workbench::frmvxreport&, std::vector<std::vector<std::string>>&);

// A summary: the sales of each make, with their number and their total.
void buildSummary(workbench::frmvxreport& editor, std::vector<std::vector<std::string>>& seen) {
  auto* items = itemsTab<workbench::cntdataitemsfull>(editor, "Makes");
  ASSERT_NE(items, nullptr);
  EXPECT_TRUE(chooseRow(items->List1, "Make"));
  items->cmdAdd->click();
  seen.push_back(previewShows(editor));
  ui::testing::shoot(editor, "types-summary-1");
  // The number of sales, then the total of their amounts, with the summary buttons.
  items->SumButtons->cmdCount->click();
  seen.push_back(previewShows(editor));
  ui::testing::shoot(editor, "types-summary-2");
  EXPECT_TRUE(pick(items->cboGroup, "Sales"));
  EXPECT_TRUE(chooseRow(items->List1, "Sale Amount"));
  items->SumButtons->cmdSum->click();
  seen.push_back(previewShows(editor));
  ui::testing::shoot(editor, "types-summary-3");
}

// A cross-tab: the sellers down the rows, the payment methods across, the total sale amount in each cell.
void buildCrossTab(workbench::frmvxreport& editor, std::vector<std::vector<std::string>>& seen) {
  ui::testing::shoot(editor, "types-xtab-0");
  auto* items = itemsTab<workbench::cntxtabitems>(editor, "Sellers");
  ASSERT_NE(items, nullptr);
  ui::testing::shoot(editor, "types-xtab-00");
  EXPECT_TRUE(chooseRow(items->lstAvail, "Seller Name"));
  items->cmdRows->click();
  seen.push_back(previewShows(editor));
  ui::testing::shoot(editor, "types-xtab-1");
  EXPECT_TRUE(pick(items->cboGroup, "Sales"));
  EXPECT_TRUE(chooseRow(items->lstAvail, "Payment Method"));
  items->cmdColumns->click();
  seen.push_back(previewShows(editor));
  ui::testing::shoot(editor, "types-xtab-2");
  EXPECT_TRUE(pick(items->cboCalcType, "Sum"));
  EXPECT_TRUE(pick(items->cboCalcFld, "Sale Amount"));
  seen.push_back(previewShows(editor));
  ui::testing::shoot(editor, "types-xtab-3");
  for (QAbstractButton* sums : {static_cast<QAbstractButton*>(items->chkRowSums), static_cast<QAbstractButton*>(items->chkColSums)})
    if (!sums->isChecked()) sums->click();
  seen.push_back(previewShows(editor));
  // The samples the band shows down the rows and across the columns.
  std::string axes = "Samples:";
  for (const rt::Value& v : editor.logic().request()->columns()->SampleX) axes += " " + trimmed(v.asString());
  axes += " |";
  for (const rt::Value& v : editor.logic().request()->columns()->SampleY) axes += " " + trimmed(v.asString());
  seen.back().push_back(axes);
  ui::testing::shoot(editor, "types-xtab-4");
}

// A chart: the summary above with a column chart of each make's total sale amount, chosen on the Output tab.
void buildChart(workbench::frmvxreport& editor, std::vector<std::vector<std::string>>& seen) {
  buildSummary(editor, seen);
  auto* tabs = editor.findChild<workbench::cntreqtabs*>();
  ASSERT_NE(tabs, nullptr);
  clickTab(*tabs, 5);
  auto* report = editor.findChild<workbench::cntoptreport*>();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(pick(report->cboChartType, "Columns"));
  EXPECT_TRUE(pick(report->cboChartField, "Make"));
  EXPECT_TRUE(pick(report->cboChartCalcType, "Sum"));
  EXPECT_TRUE(pick(report->cboCalcField, "Sum Sale Amount"));
  seen.push_back(previewShows(editor));
  ui::testing::shoot(editor, "types-chart");
}

struct TypeRoad {
  int page;            // the New Request dialog's page of the type, from 1
  const char* folder;  // the request manager's folder it is made in
  const char* typed;   // the name typed in Save As
  const char* name;    // and as it is saved
  Build build;
  std::vector<std::string> shows;  // lines the live preview shows once the request is built
  std::vector<Destination> destinations;  // read by samples/requesttypes.py
};

const TypeRoad kTypeRoads[] = {
    {2, "Sales", "MAKE SALES", "MAKE_SALES", buildSummary,
     // The first make's line, its number of sales and their total, and the grand totals, as the report prints them.
     {"Sorts: Make", "Detail: Alfa Romeo | 313 | 6,377,260.00", "Summary: 6,000 | 94,135,650.00"},
     {{"Report-Columns", "", "Screen", "", "", "Report Preview"},
      {"Report-Columns", "", "PDF", "summary-pdf", "PDF"},
      {"Report-Columns", "", "Excel Formatted", "summary-xlsx", "XLSX"}}},
    {2, "Sales Analysis", "MAKE CHART", "MAKE_CHART", buildChart,
     {"Detail: Alfa Romeo | 313 | 6,377,260.00"},
     {{"Report-Columns", "", "PDF", "chart-pdf", "PDF"}}},
    {3, "Sales Analysis", "SELLER PAYMENTS", "SELLER_PAYMENTS", buildCrossTab,
     // The axes as groups, and the first three sellers and payment methods of the sample in ascending order.
     {"cntGroupHeader1: Seller Name | (Seller Name)", "cntGroupHeader2: Payment Method | (Payment Method)",
      "Samples: Belfast Autos Belfast Car Centre Belfast Car Sales | Card Cash Finance"},
     // A cross-tab report goes to the screen or the printer only; its table to a workbook.
     {{"Report-Columns", "", "Screen", "", "", "Report Preview"},
      {"Report-Columns", "", "Printer", "printed", ""},
      {"Excel Data Only", "", "", "xtab-xlsx", "XLSX"}}},
};

// Each other type the New Request dialog offers, built from nothing through the windows: the type's page of
// the dialog, the data items and the type's own parts on the Data Items tab with the live preview looked at
// after each step, Save As, and runs from the list to the screen and to files that a reader of their own
// format compares with the sample tables.
TEST_F(NewRequestRoad, EachRequestTypeBuiltThroughTheWindows) {
  for (const TypeRoad& road : kTypeRoads) {
    SCOPED_TRACE(road.typed);
    outcomes_.clear();
    std::vector<std::vector<std::string>> seen;
    std::string saved;
    int found = -1;
    const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
      chooseFolder(w, road.folder);
      ui::testing::whenModalIs<editor::windows::vxreqnew>([&](editor::windows::vxreqnew& dialog) {
        clickTab(*dialog.pages(), road.page);
        ui::testing::shoot(dialog, (std::string("types-new-") + road.name).c_str());
        ui::testing::whenModalIs<workbench::frmvxreport>([&](workbench::frmvxreport& editor) {
          road.build(editor, seen);
          saveAs(editor, road.typed, road.typed);
          saved = trimmed(editor.logic().request()->text("RequestName"));
          editor.cntButtons().click("cmdClose");
        });
        EXPECT_TRUE(clickButton(dialog, "OK"));
      });
      press(w.list()->detailsView(), Qt::Key_N, Qt::ControlModifier);
      found = listRow(w, road.name);
      if (found >= 0) runToEachDestination(w, road.name, road.destinations, "requesttypes.py");
      screen.close();
    });
    EXPECT_TRUE(ok);
    ASSERT_FALSE(seen.empty());
    for (const std::string& line : road.shows)
      EXPECT_NE(std::find(seen.back().begin(), seen.back().end(), line), seen.back().end())
          << line << " among " << ::testing::PrintToString(seen.back());
    EXPECT_EQ(saved, road.name);
    ASSERT_GE(found, 0) << "in the list of the folder " << road.folder;
    ASSERT_EQ(outcomes_.size(), road.destinations.size());
    for (size_t i = 0; i < outcomes_.size(); ++i) {
      const Destination& d = road.destinations[i];
      const Outcome& o = outcomes_[i];
      SCOPED_TRACE(std::string(d.type) + " to " + d.sendTo);
      EXPECT_EQ(o.problem, "");
      EXPECT_EQ(o.windows, *d.window ? std::vector<std::string>{d.window} : std::vector<std::string>{});
      if (*d.ext) {
        EXPECT_NE(o.file, "") << "a " << d.ext << " file among " << ::testing::PrintToString(o.written);
      }
      if (*d.reader) {
        EXPECT_EQ(o.read, "OK\n") << o.file;
      }
    }
  }
}

}  // namespace
}  // namespace app
