#pragma once
// The band engine: runs a layout over the selected work area (in its order, with its filter and SET
// DELETED in force) and produces the pages as a display list. Qt-free: text is measured through Metrics,
// which the drawing side supplies.

#include <functional>
#include <string>

#include "reports/document.h"
#include "reports/layout.h"

namespace rpt {

// Text measurement in the layout's units (ten-thousandths of an inch).
class Metrics {
 public:
  virtual ~Metrics() = default;
  virtual double textWidth(const std::string& text, const FontSpec& font) = 0;
  virtual double lineHeight(const FontSpec& font) = 0;
};

// Measurement without a font system: an average character width of half the point size and a line of
// 1.2 times it. The drawing side installs real metrics (setDefaultMetrics) when it is loaded.
Metrics& approximateMetrics();
// The metrics the engine uses when the options name none.
Metrics& defaultMetrics();
void setDefaultMetrics(Metrics* metrics);

// The paper and orientation a graphical layout's printer tags (its header's tag and tag2) set. Only the
// printer services read tags: they install the reader when they are loaded. Without a reader, or for what
// the tags leave unset (0), the header's properties (ORIENTATION=, PAPERSIZE=, ...) decide.
struct TaggedPage {
  double width = 0, height = 0;  // portrait, in layout units
  int orientation = 0;           // 1 portrait, 2 landscape
};
using TagPageReader = std::function<TaggedPage(const std::string& tag, const std::string& tag2)>;
void setTagPageReader(TagPageReader reader);

struct RunOptions {
  bool summaryOnly = false;  // no detail bands
  std::string forExpr;       // only the records for which it is true
  int firstPage = 1, lastPage = 32767;  // pages kept (counted from 1 as they come out)
  bool character = false;    // use the character ("DOS") records; otherwise the graphical ones
  Metrics* metrics = nullptr;
  // Called after each page with the number of pages made and the share of the work area's records done
  // (0 to 100); answering false cancels the run (error 1998).
  std::function<bool(int pages, int percent)> progress;
};

// Where a run's pages go as they are made, so that a long report need not be held whole. begin() gets the
// document's settings (paper, title, character units) before the first page, page() each page of the
// range in turn, and end() the document again, still without pages but with its outline. A run that fails
// stops where it is: end() is not called.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void begin(const Document& settings) = 0;
  virtual void page(Page&& page) = 0;
  virtual void end(const Document& finished) = 0;
};

// Every page kept in a Document.
class DocumentSink : public PageSink {
 public:
  void begin(const Document& settings) override { static_cast<PageSettings&>(doc) = settings; }
  void page(Page&& page) override { doc.pages.push_back(std::move(page)); }
  void end(const Document& finished) override { doc.outline = finished.outline; }
  Document doc;
};

// Hands a whole document to a sink, page by page.
void sendPages(Document doc, PageSink& sink);

// Runs the layout. Errors: rt::Error naming the layout object and its expression when an expression fails;
// a layout without the records of the platform asked for, or without a detail band, is an error too.
Document runLayout(const Layout& layout, const RunOptions& options = {});
// The same run with its pages handed to `sink` as each is finished.
void runLayout(const Layout& layout, const RunOptions& options, PageSink& sink);

// Text objects hold their text as a literal ("...", '...' or [...], or such pieces joined with "+"); the
// text without the delimiters. Anything else comes back as it stands.
std::string literalText(const std::string& expr);

}  // namespace rpt
