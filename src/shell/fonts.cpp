#include "shell/fonts.h"

#include <algorithm>
#include <set>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"

namespace shell {

namespace {

using text::upper;

void fontSetting(const char* name, const std::string& face, double size, const char* style) {
  rt::Names& n = rt::current().names();
  if (!n.exists(name)) n.declarePrivate(name);
  rt::Array& a = n.dimension(name, 3);
  a.at(1) = rt::Value::text(face);
  a.at(2) = rt::Value::number(size);
  a.at(3) = rt::Value::text(style);
}

bool installed(const std::string& face) {
  auto& fonts = rt::current().get<FontServices>();
  if (!fonts.families) return true;
  std::string want = upper(face);
  for (const std::string& f : fonts.families())
    if (upper(f) == want) return true;
  return false;
}

struct ProgramFont {
  const char* file;
  const char* face;
};

// The program's own screen fonts, in the FONTS folder of the installation.
const ProgramFont kProgramFonts[] = {
    {"DejaVuSansMono.ttf", kFixedScreenFont},
    {"VXOVN25A.TTF", "Ovren Mono Thin"},
    {"VXMONO.TTF", "VX Mono"},
};

std::string proper(const std::string& s) {
  std::string out = s;
  bool start = true;
  for (auto& c : out) {
    c = start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
              : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return out;
}

}  // namespace

void vxlodfnt() {
  // The program's windows are graphical wherever it runs, so they take the graphical set: buttons Arial 8
  // bold, fixed-pitch text the fixed screen font 9, input fields and labels Arial 8.
  fontSetting("vx_btnfont", "Arial", 8, "B");
  fontSetting("vx_fixfont", kFixedScreenFont, 9, "N");
  fontSetting("vx_getfont", "Arial", 8, "N");
  fontSetting("vx_txtfont", "Arial", 8, "N");
}

bool vxchkfnt() {
  rt::Names& n = rt::current().names();
  std::set<std::string> tested;
  for (const char* name : {"vx_btnfont", "vx_fixfont", "vx_getfont", "vx_txtfont"}) {
    const rt::Variable* v = n.find(name);
    if (!v || !v->isArray() || v->array->size() < 2) continue;
    std::string face = v->array->at(1).asString();
    int size = static_cast<int>(v->array->at(2).asNumber());
    std::string key = upper(face) + ", " + std::to_string(size);
    if (!tested.insert(key).second || installed(face)) continue;
    const rt::Variable* load = n.find("pg_loadfonts");
    bool loadFonts = load && !load->isArray() && load->value.type() == rt::Type::Logical && load->value.asLogical();
    std::string upperFace = upper(face);
    bool ours = upperFace.rfind(upper(kFixedScreenFont), 0) == 0 || upperFace.rfind("OVREN", 0) == 0 ||
                upperFace.rfind("VX MONO", 0) == 0;
    if (ours && loadFonts) {
      if (!vxwinfnt()) return false;
      continue;
    }
    rt::Value answer = msgsvc(rt::Value::text("Windows Fonts Missing"), rt::Value::text(proper(face) + ", " + std::to_string(size)));
    bool first = (answer.type() == rt::Type::Logical && answer.asLogical()) || (answer.isNumeric() && answer.asNumber() == 1);
    if (first) return false;
  }
  return true;
}

bool vxwinfnt() {
  auto& fonts = rt::current().get<FontServices>();
  for (const ProgramFont& f : kProgramFonts) {
    if (installed(f.face)) continue;
    auto file = findFile(std::string("FONTS/") + f.file);
    if (!file) {
      msgsvc(rt::Value::text("Yer hosed, Jack (fonts)"), rt::Value::text("Font file not found where expected."));
      return false;
    }
    if (!fonts.addApplicationFont || !fonts.addApplicationFont(*file)) return false;
  }
  return true;
}

void vxvarfnt() {
  rt::WorkArea& area = rt::session().current();
  int field = area.field("spr");
  std::string code = area.get(field).asString();
  const std::string from = "\"Courier\", 9";
  std::string out;
  for (size_t pos = 0;;) {
    size_t at = code.find(from, pos);
    if (at == std::string::npos) {
      out += code.substr(pos);
      break;
    }
    out += code.substr(pos, at - pos) + "tmp_face, tmp_size, tmp_style";
    pos = at + from.size();
  }
  if (out != code) area.replace(field, rt::Value::memo(out));
}

}  // namespace shell
