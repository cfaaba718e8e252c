#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "systables/install/rowscope.h"

namespace systables::install {
namespace {

// The type letters a result of this kind may have.
bool fitsType(char want, const rt::Value& v) {
  switch (want) {
    case 'C':
    case 'M':
      return v.isText();
    case 'N':
    case 'F':
    case 'I':
    case 'Y':
    case 'B':
      return v.isNumeric();
    case 'D':
      return v.type() == rt::Type::Date;
    case 'T':
      return v.type() == rt::Type::DateTime;
    case 'L':
      return v.type() == rt::Type::Logical;
    default:
      return true;
  }
}

std::string trimmedText(const TableData& t, const Row& r, std::string_view f) {
  std::string s = t.get(r, f).asString();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::vector<std::string> checkExpressions(const Installation& inst) {
  std::vector<std::string> out;
  FirstRowScope scope(inst);
  struct Installed {
    rt::Runtime& run;
    rt::FieldScope* before;
    ~Installed() { run.setFieldScope(before); }
  } installed{rt::current(), rt::current().fieldScope()};
  installed.run.setFieldScope(&scope);
  const TableData& items = inst.table("Rpt_Ditem");
  for (const Row& r : items.rows) {
    std::string name = trimmedText(items, r, "rdi_name");
    scope.select(trimmedText(items, r, "rdi_alias1"));
    for (const char* f : {"rdi_rptexp", "rdi_whrexp", "rdi_srtexp"}) {
      std::string text = items.get(r, f).asString();
      if (text.empty()) continue;
      try {
        rt::Value v = rt::Expr::compile(text).eval();
        char want = f == std::string_view("rdi_rptexp") ? trimmedText(items, r, "rdi_fldtyp")[0] : 0;
        if (want && !fitsType(want, v))
          out.push_back(items.file + " " + name + ": " + f + " gives type " + std::string(1, v.typeLetter()) +
                        ", not " + std::string(1, want));
      } catch (const rt::Error& e) {
        out.push_back(items.file + " " + name + ": " + f + ": " + e.message());
      }
    }
  }
  return out;
}

}  // namespace systables::install
