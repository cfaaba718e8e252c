#include "shell/labels.h"

#include <utility>

#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace shell {

namespace {

void setPublic(rt::Names& names, std::string_view name, rt::Value v) {
  if (!names.exists(name)) names.declarePublic(name);
  names.assign(name, std::move(v));
}

const std::pair<const char*, const char*> kWords[] = {
    {"lb_summary", "Summary"},
    {"lb_basic", "Detail"},
    {"lb_xtab", "Cross-Tab"},
    {"lb_labels", "Labels"},
    {"lb_formfill", "Form Fill"},
    {"lb_wizreqedt", "Specify a Name and Description for the Request"},
    {"lb_wizreqfld", "Select the Data Items to appear in the Request Output"},
    {"lb_wizreqflt", "Limit the Request Output by adding Filters"},
    {"lb_wizreqsrt", "Specify the Sort Order and Output Grouping"},
    {"lb_wizreqout", "Select the Output type and Destination"},
    {"lb_wizreqfldxtab", "Specify Row and Column Data Items to tabulate"},
    {"lb_wizreqfldlabel", "Choose the Label Type and Design the Label"},
    {"lb_asktxt", "(ask at runtime)"},
    {"lb_askigtxt", "(ask [optional])"},
    {"lb_rasktxt", "(Enter Filter Value)"},
    {"lb_raskigtxt", "(Enter Filter Value-optional)"},
    {"lb_optimize", " (R)"},
    {"lb_subquery", "(Subquery)"},
    {"lb_noprn", "Not Defined"},
    {"lb_curprn", "<Default Printer>"},
    {"lb_sdefprn", "Default ("},
    {"lb_defset", "<DEFAULT SETUP>"},
    {"lb_request", "Request"},
    {"lb_rqsts", "Requests"},
    {"lb_xtbchval", "Choose a Value"},
    {"lb_count", "records in group"},
    {"lb_defstyle", "Default"},
    {"lb_prefset", "Report Set"},
    {"vx_readymsg", "Ready"},
};

const std::pair<const char*, const char*> kProgramTexts[] = {
    {"pg_frxmsg1", ""},
    {"pg_frxmsg2", "Generating Report output..."},
    {"pg_fltlbl", "Filter:"},
    {"pg_shutdn1", "You must exit Kelvane! before quitting."},
    {"pg_shutdn2", "Exiting Kelvane!"},
};

// The longest of the aggregate prefixes "Min of ", "Max of ", "Sum of " and "Avg of ".
constexpr int kAggregatePrefixWidth = 7;

bool english(rt::Names& names) {
  std::string language;
  if (names.exists("_intllang") && names.value("_intllang").isText())
    language = text::upper(names.value("_intllang").asString());
  return std::string_view("ORIGINAL|ENGLISH|TEST").find(language) != std::string_view::npos;
}

}  // namespace

void vxsetlbl(bool wordsOnly) {
  rt::Names& names = rt::current().names();
  for (const auto& [name, word] : kWords) setPublic(names, name, rt::Value::text(word));
  setPublic(names, "vx_agoplen", rt::Value::number(kAggregatePrefixWidth));
  if (wordsOnly) return;
  for (const auto& [name, word] : kProgramTexts) setPublic(names, name, rt::Value::text(word));
}

std::string vxplural(std::string_view word) {
  size_t length = text::charCount(word);
  std::string w(text::trimRight(word));
  rt::Names& names = rt::current().names();
  std::string plural;
  if (english(names)) {
    plural = (!w.empty() && (w.back() == 's' || w.back() == 'S')) ? w : w + "s";
  } else {
    plural = w;
    auto frame = names.pushFrame();
    names.declarePrivate("string");
    names.assign("string", rt::Value::text(w));
    names.declarePrivate("ret_val");
    names.assign("ret_val", rt::Value::text(plural));
    hook("PLURALIZE");
    if (names.exists("ret_val") && names.value("ret_val").isText()) plural = names.value("ret_val").asString();
  }
  return text::padRight(std::move(plural), length);
}

namespace {
const rt::FunctionRegistrar registrar{
    {"vxplural", 1, 1,
     [](std::vector<rt::CallArg>& args) { return rt::Value::text(vxplural(textArg(args, 0))); }},
};
}  // namespace

}  // namespace shell
