/*
 * Opens a PDF form with qpdf, lists its fields by position, changes their values and colours in
 * memory and writes the result to a file. The constructor walks the field tree once and keeps two
 * parallel lists: qpdf handles, through which changes reach the document, and descriptions, from
 * which callers read. A new value goes through the handle and the description is then rebuilt from
 * it, so the two agree. Colour changes touch the document alone and ask for fields to be drawn
 * anew. Nothing reaches the disk before save.
 */
#include "platform/pdfform.h"

// qpdf's shared pointers are std::shared_ptr throughout.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <utility>

#include "runtime/besidefile.h"

namespace plat {
namespace {

// The PDF standard counts flag bits from 1, so its bits 18 (combo box) and 19 (editable) of a
// choice field are shifts by 17 and 18.
constexpr int kFlagCombo = 1 << 17;
constexpr int kFlagEdit = 1 << 18;

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Drops the slash that qpdf keeps on names: "/Yes" becomes "Yes". Anything but a name gives an
// empty text, so callers can pass a missing key's null object without a test of their own.
std::string nameText(QPDFObjectHandle h) {
  if (!h.isName()) return {};
  std::string n = h.getName();
  return n.empty() ? n : n.substr(1);
}

// The widget annotations of a terminal field: the field itself when it is one, and its kids that are
// widgets rather than fields.
std::vector<QPDFObjectHandle> widgetsOf(QPDFObjectHandle field) {
  std::vector<QPDFObjectHandle> out;
  // A field with a single widget is often merged with it into one dictionary, which then carries
  // the keys of both.
  if (nameText(field.getKey("/Subtype")) == "Widget") out.push_back(field);
  QPDFObjectHandle kids = field.getKey("/Kids");
  if (kids.isArray())
    for (QPDFObjectHandle kid : kids.aitems())
      if (kid.isDictionary() && !kid.hasKey("/T")) out.push_back(kid);
  return out;
}

// The names of the "on" states of the field's widgets, in their order, each once.
std::vector<std::string> onStates(QPDFObjectHandle field) {
  std::vector<std::string> out;
  for (QPDFObjectHandle w : widgetsOf(field)) {
    QPDFObjectHandle normal = w.getKey("/AP").getKey("/N");
    if (!normal.isDictionary()) continue;
    // The keys of the normal appearance dictionary are the state names. They come sorted within
    // one widget, so the list follows the widgets first and the alphabet second.
    for (const std::string& key : normal.getKeys()) {
      std::string state = key.substr(1);
      if (state != "Off" && std::find(out.begin(), out.end(), state) == out.end()) out.push_back(state);
    }
  }
  return out;
}

// The fields that take values, in the order in which the form lists them, depth first. A damaged file's
// loops and endless nesting are cut off.
void collect(QPDFObjectHandle field, std::set<QPDFObjGen>& seen, std::vector<QPDFObjectHandle>& out, int depth) {
  if (!field.isDictionary() || depth > 32) return;
  // Only indirect objects have a number by which a second visit can be recognised. Nesting of
  // direct objects is stopped by the depth limit instead.
  if (field.isIndirect() && !seen.insert(field.getObjGen()).second) return;
  QPDFObjectHandle kids = field.getKey("/Kids");
  // One kid with a name of its own (/T) makes this a grouping node, which is not listed itself.
  // Kids without /T are mere widgets, so a field with only those is terminal and is listed once,
  // however many widgets it has.
  bool hasFieldKids = false;
  if (kids.isArray())
    for (QPDFObjectHandle kid : kids.aitems())
      if (kid.isDictionary() && kid.hasKey("/T")) hasFieldKids = true;
  if (!hasFieldKids) {
    out.push_back(field);
    return;
  }
  for (QPDFObjectHandle kid : kids.aitems())
    if (kid.isDictionary() && kid.hasKey("/T")) collect(kid, seen, out, depth + 1);
}

PdfField describe(QPDFObjectHandle handle, int position) {
  QPDFFormFieldObjectHelper h(handle);
  PdfField f;
  f.position = position;
  f.name = h.getFullyQualifiedName();
  std::string type = h.getFieldType();
  if (type == "/Tx") {
    f.kind = PdfFieldKind::Text;
    f.value = h.getValueAsString();
  } else if (type == "/Ch") {
    f.kind = PdfFieldKind::Choice;
    f.value = h.getValueAsString();
    f.choices = h.getChoices();
  } else if (type == "/Sig") {
    f.kind = PdfFieldKind::Signature;
  } else if (type == "/Btn") {
    if (h.isPushbutton()) {
      f.kind = PdfFieldKind::PushButton;
    } else {
      f.kind = h.isRadioButton() ? PdfFieldKind::Radio : PdfFieldKind::CheckBox;
      f.choices = onStates(handle);
      // A button field whose value is missing or not a name reads as "Off", so callers get a state
      // name for check boxes and radio buttons in each case.
      std::string v = nameText(h.getValue());
      f.value = v.empty() ? "Off" : v;
    }
  }
  return f;
}

// Tries the fixed words before the box's own state names, without regard to case. For a box with
// the state "Ja", "ja" is ticked and "no" is not, while "maybe" returns false with known set to
// false, so the caller must test known before it uses the result.
bool isTicked(std::string_view value, const std::vector<std::string>& states, bool& known) {
  std::string v = upper(value);
  known = true;
  for (const char* yes : {"YES", "ON", "TRUE", "T", ".T.", "Y", "1"})
    if (v == yes) return true;
  for (const char* no : {"", "OFF", "NO", "FALSE", "F", ".F.", "N", "0"})
    if (v == no) return false;
  for (const std::string& s : states)
    if (upper(s) == v) return true;
  known = false;
  return false;
}

// Writes at most four decimals and no trailing zeros: 0.5 goes from "0.5000" to "0.5", and 1 from
// "1.0000" through "1." to "1". The point stops the first loop, so zeros before it are kept.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The condition is written as a negated range so that NaN, for which each comparison is false, is
// refused too. Both colour setters call this before they change the document.
void checkColor(double r, double g, double b) {
  for (double c : {r, g, b})
    if (!(c >= 0 && c <= 1)) throw PdfFormError("A colour part must lie between 0 and 1");
}

// A default-appearance text with its colour replaced: the colour operators (g, rg, k) and their
// operands go, the new colour comes last.
std::string withTextColor(const std::string& da, double r, double g, double b) {
  // Operands come before their operator, so they are held back until it is known whether it stays.
  // "/Helv 12 Tf 0 g" with red (1, 0, 0) keeps "/Helv 12 Tf", drops "0 g" and becomes "/Helv 12 Tf
  // 1 0 0 rg".
  std::istringstream in(da);
  std::vector<std::string> operands;
  std::string out, token;
  auto emit = [&out](const std::string& t) { out += (out.empty() ? "" : " ") + t; };
  while (in >> token) {
    // Names start with a slash and numbers with a digit, sign or point, so a leading letter or
    // quote mark tells an operator.
    bool isOperator = std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '\'' || token[0] == '"';
    if (!isOperator) {
      operands.push_back(token);
      continue;
    }
    if (token != "g" && token != "rg" && token != "k") {
      for (const std::string& o : operands) emit(o);
      emit(token);
    }
    operands.clear();
  }
  for (const std::string& o : operands) emit(o);
  // An appearance text needs a font. An empty text thus becomes "/Helv 0 Tf" and the colour, where
  // size 0 lets the viewer choose the size.
  if (da.find("Tf") == std::string::npos) emit("/Helv 0 Tf");
  emit(number(r) + " " + number(g) + " " + number(b) + " rg");
  return out;
}

}  // namespace

// handles and fields have the same length and order: the field at position p is at index p - 1 in
// both. Code that adds or removes an entry must do so in both.
struct PdfForm::Impl {
  std::filesystem::path file;
  QPDF pdf;
  std::vector<QPDFObjectHandle> handles;
  std::vector<PdfField> fields;

  // Positions count from 1, and the bounds test comes before the conversion to size_t. The setters
  // call this first, which makes their own indexing of handles valid.
  const PdfField& at(int position) const {
    if (position < 1 || position > static_cast<int>(fields.size()))
      throw PdfFormError("The form " + file.filename().string() + " has no field number " + std::to_string(position) +
                         " (it has " + std::to_string(fields.size()) + ")");
    return fields[static_cast<size_t>(position - 1)];
  }
};

PdfForm::PdfForm(const std::filesystem::path& file, const std::string& password) : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
  QPDF& pdf = impl_->pdf;
  pdf.setSuppressWarnings(true);
  try {
    if (!std::filesystem::is_regular_file(file)) throw PdfFormError("The PDF file " + file.string() + " does not exist");
    pdf.processFile(file.c_str(), password.c_str());
    QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm");
    QPDFObjectHandle top = form.getKey("/Fields");
    // One set serves all top-level fields, so a field that is reached by two paths is listed once,
    // at its first place.
    std::set<QPDFObjGen> seen;
    if (top.isArray())
      for (QPDFObjectHandle f : top.aitems()) collect(f, seen, impl_->handles, 0);
  } catch (const PdfFormError&) {
    // Errors raised above already carry their full message and go on unchanged, ahead of the
    // handlers that put "cannot be read" before a library's text.
    throw;
  } catch (const QPDFExc& e) {
    if (e.getErrorCode() == qpdf_e_password)
      throw PdfFormError("The PDF file " + file.string() + " is protected by a password");
    throw PdfFormError("The PDF file " + file.string() + " cannot be read: " + e.getMessageDetail());
  } catch (const std::exception& e) {
    throw PdfFormError("The PDF file " + file.string() + " cannot be read: " + e.what());
  }
  if (impl_->handles.empty()) throw PdfFormError("The PDF file " + file.string() + " has no form fields");
  for (size_t i = 0; i < impl_->handles.size(); ++i)
    impl_->fields.push_back(describe(impl_->handles[i], static_cast<int>(i + 1)));
}

// The destructor and the moves are defined here because unique_ptr needs the complete Impl to
// delete it, and callers of the header see only its declaration.
PdfForm::~PdfForm() = default;
PdfForm::PdfForm(PdfForm&&) noexcept = default;
PdfForm& PdfForm::operator=(PdfForm&&) noexcept = default;

const std::vector<PdfField>& PdfForm::fields() const { return impl_->fields; }
int PdfForm::fieldCount() const { return static_cast<int>(impl_->fields.size()); }

// Unlike the setters, this answers a position outside the form with an empty text instead of an
// error.
std::string PdfForm::fieldTitle(int position) const {
  if (position < 1 || position > fieldCount()) return {};
  return impl_->fields[static_cast<size_t>(position - 1)].name;
}

// The full name must match exactly, case included. When several fields share a name, the first in
// form order is taken.
int PdfForm::positionOf(std::string_view name) const {
  for (const PdfField& f : impl_->fields)
    if (f.name == name) return f.position;
  throw PdfFormError("The form " + impl_->file.filename().string() + " has no field named " + inQuotes(name));
}

void PdfForm::setValue(std::string_view name, std::string_view value) { setValue(positionOf(name), value); }

void PdfForm::setValue(int position, std::string_view value) {
  const PdfField& f = impl_->at(position);
  // The copied handle still refers to the same object in the document, so what is set through it
  // ends up in the saved file.
  QPDFObjectHandle handle = impl_->handles[static_cast<size_t>(position - 1)];
  QPDFFormFieldObjectHelper h(handle);
  std::string v(value);
  try {
    switch (f.kind) {
      case PdfFieldKind::Text:
        h.setV(v);
        break;
      case PdfFieldKind::CheckBox: {
        bool known = false;
        bool ticked = isTicked(v, f.choices, known);
        if (!known)
          throw PdfFormError(inQuotes(v) + " is not a value of the check box " + inQuotes(f.name) + " (Yes or Off)");
        h.setV(QPDFObjectHandle::newName(ticked ? "/Yes" : "/Off"));  // the box's own on-state
        break;
      }
      case PdfFieldKind::Radio: {
        // An empty value or "off" in any case clears the group. Other values must equal one of the
        // on states exactly, case included, as they are written as a PDF name: "A" becomes "/A".
        bool off = v.empty() || upper(v) == "OFF";
        if (!off && std::find(f.choices.begin(), f.choices.end(), v) == f.choices.end())
          throw PdfFormError(inQuotes(v) + " is not a choice of the field " + inQuotes(f.name));
        h.setV(QPDFObjectHandle::newName("/" + (off ? std::string("Off") : v)));
        break;
      }
      case PdfFieldKind::Choice: {
        // Only a combo box that is also editable takes text outside its list. An empty value is
        // accepted for other choice fields too, and clears the selection.
        bool editable = (h.getFlags() & kFlagCombo) && (h.getFlags() & kFlagEdit);
        if (!editable && !v.empty() && std::find(f.choices.begin(), f.choices.end(), v) == f.choices.end())
          throw PdfFormError(inQuotes(v) + " is not a choice of the field " + inQuotes(f.name));
        h.setV(v);
        // Viewers show a list's selection from its indexes (/I) before its value.
        auto chosen = std::find(f.choices.begin(), f.choices.end(), v);
        // The index counts from 0: with the choices S, M and L, "M" writes [1]. For a value
        // outside the list the key is removed, or the old index would go on showing the former
        // choice.
        if (chosen == f.choices.end())
          handle.removeKey("/I");
        else
          handle.replaceKey("/I", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(chosen - f.choices.begin())}));
        break;
      }
      // Signatures and push buttons end here.
      default:
        throw PdfFormError("The field " + inQuotes(f.name) + " takes no value");
    }
  } catch (const PdfFormError&) {
    throw;
  } catch (const std::exception& e) {
    throw PdfFormError("The field " + inQuotes(f.name) + " cannot take the value: " + e.what());
  }
  // Rebuilt from the document rather than from the value passed in, so the description shows what
  // was really stored, such as a check box's own state name after "yes". It comes last because f
  // refers to the entry replaced here.
  impl_->fields[static_cast<size_t>(position - 1)] = describe(handle, position);
}

void PdfForm::setBackgroundColor(int position, double r, double g, double b) {
  // Called for its bounds check alone; the returned description is not needed.
  impl_->at(position);
  checkColor(r, g, b);
  for (QPDFObjectHandle w : widgetsOf(impl_->handles[static_cast<size_t>(position - 1)])) {
    QPDFObjectHandle mk = w.getKey("/MK");
    if (!mk.isDictionary()) {
      mk = QPDFObjectHandle::newDictionary();
      // The new dictionary is attached before it is filled. Both handles share one object, so the
      // /BG set next is part of the widget.
      w.replaceKey("/MK", mk);
    }
    mk.replaceKey("/BG", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(r, 4), QPDFObjectHandle::newReal(g, 4),
                                                     QPDFObjectHandle::newReal(b, 4)}));
  }
  // Existing appearances still show the old colour. This flag asks viewers to draw the fields
  // anew, and save looks at it as well.
  impl_->pdf.getRoot().getKey("/AcroForm").replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
}

void PdfForm::setTextColor(int position, double r, double g, double b) {
  impl_->at(position);
  checkColor(r, g, b);
  QPDFObjectHandle handle = impl_->handles[static_cast<size_t>(position - 1)];
  QPDFFormFieldObjectHelper h(handle);
  handle.replaceKey("/DA", QPDFObjectHandle::newString(withTextColor(h.getDefaultAppearance(), r, g, b)));
  // A widget's own /DA takes precedence over the field's, so it is recoloured too. The list can
  // hold the field itself, which the object comparison leaves out because it was done above.
  for (QPDFObjectHandle w : widgetsOf(handle))
    if (w.hasKey("/DA") && w.getObjGen() != handle.getObjGen())
      w.replaceKey("/DA", QPDFObjectHandle::newString(withTextColor(w.getKey("/DA").getUTF8Value(), r, g, b)));
  impl_->pdf.getRoot().getKey("/AcroForm").replaceKey("/NeedAppearances", QPDFObjectHandle::newBool(true));
}

void PdfForm::save(const std::filesystem::path& file) {
  QPDF& pdf = impl_->pdf;
  // Appearances for viewers that draw only what the file holds; a viewer that can draws them anew.
  try {
    QPDFAcroFormDocumentHelper form(pdf);
    if (form.getNeedAppearances()) {
      form.generateAppearancesIfNeeded();
      // Generating the appearances clears the flag, so it is set again for viewers that can draw
      // the fields themselves.
      form.setNeedAppearances(true);
    }
  } catch (const std::exception&) {
    // The values are in the file all the same; the viewer draws them.
  }

  try {
    rt::BesideFile out(file);
    QPDFWriter writer(pdf, out.path().c_str());
    writer.write();
    // Reached only when the whole document was written without an exception; a failed write skips
    // the commit and is reported below.
    out.commit();
  } catch (const std::exception& e) {
    throw PdfFormError("The filled form " + file.string() + " cannot be written: " + e.what());
  }
}

}  // namespace plat
