// kvsh report LAYOUT --dir FOLDER [--alias NAME] [--order TAG] [--for EXPR] (--pdf FILE | --text FILE |
// --png FOLDER): runs a layout over a table of the folder (NAME.dbf, by default the layout's own name) and
// writes its pages. Prints the number of pages written.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "commands.h"
#include "reports/command.h"
#include "reports/document.h"
#include "reports/painter.h"
#include "reports/textout.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace {

const char* const kUsageText =
    "LAYOUT --dir FOLDER [--alias NAME] [--order TAG] [--for EXPR] (--pdf FILE | --text FILE | --png FOLDER)";

int reportCommand(std::vector<std::string>& args) {
  if (!kvsh::applySetOptions(args)) return kvsh::kFailed;
  std::string layout, dir, alias, order, forExpr, pdf, text, png;
  for (size_t i = 0; i < args.size(); ++i) {
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    const std::string& a = args[i];
    bool ok = true;
    if (a == "--dir") ok = value(dir);
    else if (a == "--alias") ok = value(alias);
    else if (a == "--order") ok = value(order);
    else if (a == "--for") ok = value(forExpr);
    else if (a == "--pdf") ok = value(pdf);
    else if (a == "--text") ok = value(text);
    else if (a == "--png") ok = value(png);
    else if (layout.empty() && a.rfind("--", 0) != 0) layout = a;
    else ok = false;
    if (!ok) layout.clear();
  }
  int targets = !pdf.empty() + !text.empty() + !png.empty();
  if (layout.empty() || dir.empty() || targets != 1) {
    std::fprintf(stderr, "usage: kvsh report %s\n", kUsageText);
    return kvsh::kUsage;
  }
  rt::Runtime& runtime = rt::current();
  auto host = std::make_shared<rt::ScriptedHost>();
  host->setLog([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  runtime.setHost(host);
  try {
    std::filesystem::path lay(layout);
    if (alias.empty()) alias = lay.stem().string();
    rt::Session& s = rt::session();
    s.use((std::filesystem::path(dir) / (alias + ".dbf")).string(), {.alias = alias});
    if (!order.empty()) s.current().setOrder(order);
    rpt::ReportCommand c;
    std::string ext = lay.extension().string();
    c.kind = ext == ".lbx" || ext == ".LBX" ? rpt::ReportCommand::Kind::Label : rpt::ReportCommand::Kind::Report;
    c.layout = layout;
    c.forExpr = forExpr;
    rpt::Document doc = rpt::render(c);
    if (!pdf.empty()) rpt::writePdf(doc, pdf);
    if (!text.empty()) rpt::writeText(doc, text);
    if (!png.empty()) rpt::writePng(doc, png);
    std::printf("%zu pages\n", doc.pages.size());
    return 0;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "Error %d: %s\n", e.number(), e.message().c_str());
    return kvsh::kFailed;
  }
}

const kvsh::Command command{"report", kUsageText, reportCommand};

}  // namespace
