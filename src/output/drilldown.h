#pragma once
// Drill-down pages and linked requests in the tabbed report viewer frmvxdrilldown.
//
// A click on a link of a previewed report gives its target to followLink, which parses it (never
// evaluates it) and calls vxdrilldown (a group value of a totals-only report: a page of that group's
// rows) or vxlink (a column with a linked request: that request run for the clicked value, its page added
// to the same viewer). The dynamic-filter toolbar asks vxdrilldown for a page of the rows its choices
// select. Each page is a rendered report; a page is never shown twice: asking for one whose caption is
// already there switches to it. Qt-free: the viewer window installs itself through setViewerFactory.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/command.h"
#include "reports/document.h"
#include "runtime/value/value.h"

namespace output {

// The viewer as the drill-down procedures use it: its pages (from 1), the active page, the tool mode, a
// new page from a rendered document, and a modal show. It is a value of the run time (thisviewer).
class DrillDownViewer : public rt::Object {
 public:
  std::string className() const override { return "frmvxdrilldown"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;

  virtual int pageCount() const = 0;
  virtual std::string pageCaption(int page) const = 0;
  virtual int activePage() const = 0;
  virtual void setActivePage(int page) = 0;
  virtual void addPage(rpt::Document document, const rpt::ReportCommand& command, const std::string& caption) = 0;
  virtual bool visible() const = 0;
  // Shows the viewer and returns when the user closed it.
  virtual void showModal() = 0;
  int toolMode = 0;
};

using ViewerFactory = std::function<std::shared_ptr<DrillDownViewer>()>;
// Installs the maker of new viewers; returns the one it replaces. Without one no viewer is shown.
ViewerFactory setViewerFactory(ViewerFactory factory);

// The page list of the program run: (page key, page number) rows.
struct DrillDownPage {
  std::string key;
  int page = 0;
};
std::vector<DrillDownPage>& aDrillDown();

// One condition of the dynamic-filter toolbar: the slot's field equals a value of the slot's type.
struct FieldEquals {
  std::string field;  // a field expression of the result
  rt::Value value;    // typed: a number, a date or a text
};

// type: empty (a new viewer with the main page), 1 (the main page), 2 (the rows whose field expression,
// as link text, equals `value`; inside a linked run the whole layout), 3 (the rows matching `conditions`,
// captioned with the title). The layout is tmp_frxname over the result cursor.
void vxdrilldown(const rt::Value& type, const std::string& value, std::shared_ptr<DrillDownViewer> viewer,
                 const std::string& fieldExpression, const std::string& title,
                 const std::vector<FieldEquals>& conditions = {});

// Runs the linked request `request` for the clicked value in the viewer: every request value is hidden
// meanwhile and comes back afterwards, tmp_frxname and opm_frx included. A missing request does nothing.
void vxlink(const rt::Value& type, const std::string& caption, std::shared_ptr<DrillDownViewer> viewer,
            const std::string& request, const std::string& value);

// A click on a link area of a page of `viewer`. A target of the link grammar calls vxdrilldown or vxlink
// with its literal arguments; any other target is refused and written to the problem log. True when a
// procedure was called.
bool followLink(const std::string& target, std::shared_ptr<DrillDownViewer> viewer);

// The preview of the report-export program: a new viewer with the main page, or inside a linked run the
// linked request's page added to thisviewer, captioned pclinkcaption. False when no viewer is installed.
bool previewInViewer(const rpt::ReportCommand& command);

// A page key: every run of blanks made one blank, then trimmed.
std::string pageKey(const std::string& value);

}  // namespace output
