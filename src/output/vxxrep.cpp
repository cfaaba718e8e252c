#include "output/vxxrep.h"

#include <filesystem>
#include <optional>

#include "output/drilldown.h"
#include "output/exportfiles.h"
#include "output/exportodf.h"
#include "output/vxrunrpt.h"
#include "layout/vxgenxtb.h"
#include "reports/command.h"
#include "reports/document.h"
#include "reports/painter.h"
#include "reports/pictures.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/expr/chars.h"
#include "shell/msgsvc.h"
#include "shell/outputname.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kFailed = "The report output failed";

// `what` is the file or layout and the reason, separated by "~".
void tellFailure(const std::string& what) {
  shell::msgsvcverify(kFailed, "OK", "The report output failed: %C1%: %C2%", "stop.bmp");
  shell::msgsvc(Value::text(kFailed), Value::text(what));
}

std::string trimmedSetting(std::string_view name) { return std::string(trimAll(textSetting(name))); }

enum class Kind { Pdf, Xml, Xls, Doc, Htm, Rtf, Odt, Ods, Tif, Jpg, Preview };

Kind kindOf(const std::string& sendTo) {
  std::string s = upper(trimAll(sendTo));
  auto starts = [&](const char* p) { return s.rfind(p, 0) == 0; };
  if (starts("PDF")) return Kind::Pdf;
  if (starts("XML")) return Kind::Xml;
  if (starts("XLS")) return Kind::Xls;
  if (starts("DOC")) return Kind::Doc;
  if (starts("HTM")) return Kind::Htm;
  if (starts("RTF")) return Kind::Rtf;
  if (starts("ODT")) return Kind::Odt;
  if (starts("ODS")) return Kind::Ods;
  if (starts("TIF")) return Kind::Tif;
  if (starts("JPG")) return Kind::Jpg;
  return Kind::Preview;
}

// The file a kind writes: the target under the extension of the kind's format.
std::string fileOfKind(Kind kind, const std::string& target) {
  static const char* const ext[] = {"PDF", "XML", "xlsx", "DOC", "HTM", "RTF", "ODT", "ODS", "TIF", "JPG", ""};
  return shell::outputFileName(target, ext[static_cast<size_t>(kind)]);
}

rpt::ReportCommand commandFor(const std::string& layout) {
  rpt::ReportCommand c;
  c.layout = layout;
  if (upper(fs::path(layout).extension().string()) == ".LBX") c.kind = rpt::ReportCommand::Kind::Label;
  c.summary = upper(trimAll(textSetting("rq_detsum"))) == "SUMMARY";
  return c;
}

// The title of the report's files: the request's description, else its name, else the layout's name.
std::string reportTitle(const std::string& layout) {
  for (const char* name : {"rq_desc", "rq_name"})
    if (std::string t = trimmedSetting(name); !t.empty()) return t;
  return fs::path(layout).stem().string();
}

const rt::Array* namedArray(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && v->isArray() ? v->array.get() : nullptr;
}

// The layouts the report of `layout` prints, in order: for a cross-tab its stripes, one after the other
// over the same result (made here when the run has not made them yet: a run to a file), else the layout.
std::vector<std::string> printedLayouts(const std::string& layout) {
  if (!shell::flagSetting("glxtab")) return {layout};
  std::error_code ec;
  double count = shell::numberSetting("gnnooffrxs");
  if (!fs::exists(layout::stripeFile(layout, 1), ec)) {
    if (!layout::vxgenxtb(namedArray("gafrxlist"), count, static_cast<int>(shell::numberSetting("gnxtabcol")),
                          namedArray("gapsettings"), layout, false, "GUI"))
      throw rt::Error::withMessage(rt::err::InvalidPath, "The cross-tab layouts were not made.");
    setSetting("gnnooffrxs", Value::number(count));
    for (int n = 1; n <= static_cast<int>(count); ++n) stufftags(layout::stripeFile(layout, n));
  }
  std::vector<std::string> out;
  for (int n = 1; n <= std::min(26, static_cast<int>(count)); ++n) out.push_back(layout::stripeFile(layout, n));
  if (out.empty()) throw rt::Error::withMessage(rt::err::InvalidPath, "The cross-tab has no layouts to print.");
  return out;
}

// Several reports into one sink: begun with the first, ended after the last. The stripes' bookmarks
// would point at pages of their own report, so the joined file has none.
class JoinedSink : public rpt::PageSink {
 public:
  explicit JoinedSink(rpt::PageSink& out) : out_(out) {}
  void begin(const rpt::Document& settings) override {
    if (!begun_) out_.begin(settings);
    begun_ = true;
  }
  void page(rpt::Page&& page) override { out_.page(std::move(page)); }
  void end(const rpt::Document&) override {}
  void finish() {
    if (begun_) out_.end(rpt::Document{});
  }

 private:
  rpt::PageSink& out_;
  bool begun_ = false;
};

// The pages of the report over the selected cursor handed to `sink`, the selected work area kept; a
// cross-tab's every stripe unless `oneLayout`.
void renderLayout(const rpt::ReportCommand& c, rpt::PageSink& sink, bool oneLayout = false) {
  rt::Session& s = rt::session();
  int area = s.selected();
  struct Reselect {
    rt::Session& s;
    int area;
    ~Reselect() { s.select(area); }
  } reselect{s, area};
  const std::vector<std::string> layouts = oneLayout ? std::vector<std::string>{c.layout} : printedLayouts(c.layout);
  if (layouts.size() == 1 && layouts.front() == c.layout) return rpt::render(c, sink);
  // The stripes print the pivoted result, whatever the run selected last.
  if (rt::WorkArea* pivoted = s.find(trimmedSetting("gcxtbalias")); pivoted && pivoted->used()) area = pivoted->number();
  JoinedSink joined(sink);
  for (const std::string& layout : layouts) {
    rpt::ReportCommand stripe = c;
    stripe.layout = layout;
    stripe.layoutVariable.clear();
    stripe.summary = false;  // a cross-tab's detail and summary are its "NO ZERO" cells, never totals only
    s.select(area);
    rpt::render(stripe, joined);
  }
  joined.finish();
}

// The same pages as one document, titled for the request.
rpt::Document renderLayout(const rpt::ReportCommand& c) {
  rpt::DocumentSink all;
  renderLayout(c, all);
  all.doc.title = reportTitle(c.layout);
  return std::move(all.doc);
}

// A PDF file of the report, written as its pages are made.
void writeLayoutPdf(const rpt::ReportCommand& c, const std::string& file, bool oneLayout = false) {
  rpt::PdfStream pdf(file);
  pdf.setTitle(reportTitle(c.layout));
  renderLayout(c, pdf, oneLayout);
}

std::string errorText(const std::exception& e) { return e.what(); }

}  // namespace

bool vxxrep() {
  rt::Names& names = rt::current().names();
  Kind kind = kindOf(textSetting("out_sendto"));
  std::string target = trimmedSetting("lctmpoutfile");
  const rt::Variable* frx = names.find("opm_frx");
  std::string layout = frx && !frx->isArray() && frx->value.isText() ? std::string(trimAll(frx->value.asString()))
                                                                     : trimmedSetting("ed_frxname");
  rpt::ReportCommand command = commandFor(layout);

  if (kind == Kind::Preview) {
    try {
      command.target = rpt::ReportCommand::Target::Preview;
      command.modal = true;
      rt::Session& s = rt::session();
      int area = s.selected();
      // The tabbed drill-down viewer when its window is loaded, else the engine's own preview.
      if (!previewInViewer(command)) rpt::run(command);
      s.select(area);
    } catch (const rt::Error& e) {
      tellFailure(layout + "~" + errorText(e));
    }
    return false;
  }

  // A failure must not leave the name of an older file for the caller to mail.
  setSetting("lctmpoutfile", Value::text(""));
  try {
    if (target.empty()) throw rt::Error(rt::err::InvalidPath, target);
    if (!fs::is_directory(fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path()))
      throw rt::Error(rt::err::InvalidPath, target);
    target = fileOfKind(kind, target);
    if (kind == Kind::Pdf) {
      writeLayoutPdf(command, target);  // a PDF is written as its pages come, never held whole
    } else {
      rpt::Document doc = renderLayout(command);
      switch (kind) {
        case Kind::Xml: writeReportXml(doc, target); break;
        case Kind::Xls: writeReportXlsx(doc, target); break;
        case Kind::Doc: case Kind::Rtf: writeReportRtf(doc, target); break;
        case Kind::Htm: writeReportHtml(doc, target); break;
        case Kind::Odt: writeReportOdt(doc, target); break;
        case Kind::Ods: writeReportOds(doc, target); break;
        case Kind::Tif: rpt::writeTiff(doc, target); break;
        case Kind::Jpg: target = rpt::writeJpegs(doc, target).front(); break;  // the pages follow it: NAME_2 ...
        case Kind::Pdf: case Kind::Preview: break;
      }
    }
  } catch (const rt::Error& e) {
    tellFailure(target + "~" + errorText(e));
    return false;
  }
  setSetting("lctmpoutfile", Value::text(target));
  return true;
}

std::string vxpdf(const std::string& command, const std::string& tool) {
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  names.declarePrivate("pcrepcommand");
  names.assign("pcrepcommand", Value::text(command));

  std::string name(trimAll(tool));
  std::string proper = upper(name.substr(0, 1)) + rt::chars::lower(name.size() > 1 ? name.substr(1) : "");
  std::string frxName = trimmedSetting("ed_frxname");
  fs::path frxPath(frxName);
  std::string pdf = (frxPath.parent_path() / (frxPath.stem().string() + ".pdf")).string();
  std::string layout = std::string(trimAll(textSetting("rq_reqtype"))) == "Cross-Tab" ? trimmedSetting("tmp_frxname") : frxName;

  if (proper == "Adobe" || proper == "Amyuni" || proper == "Win2pdf") {
    try {
      writeLayoutPdf(commandFor(layout), pdf, /*oneLayout=*/true);  // a cross-tab's stripe on its own
    } catch (const rt::Error& e) {
      tellFailure(pdf + "~" + errorText(e));
      return {};
    }
    setSetting("llreporun", Value::logical(false));
    setSetting("lctmpoutfile", Value::text(pdf));
    return pdf;
  }

  // Another tool: the configuration program makes the file. Only a file it wrote during this call counts.
  auto state = [&]() -> std::optional<std::pair<fs::file_time_type, uintmax_t>> {
    std::error_code ec;
    if (!fs::is_regular_file(pdf, ec)) return std::nullopt;
    auto t = fs::last_write_time(pdf, ec);
    auto size = fs::file_size(pdf, ec);
    return std::make_pair(t, size);
  };
  auto before = state();
  shell::hook("PDF OUTPUT");
  auto after = state();
  if (!after || after == before) return {};
  return pdf;
}

}  // namespace output
