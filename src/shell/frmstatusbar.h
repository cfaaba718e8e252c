#pragma once
// frmstatusbar: the progress window of the SQL connection manager (its oBar). It is the Host's progress
// window, two lines of text and a bar with the percentage; this object holds the rules of its message()
// and drives the Host's window with them.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

// What the window shows after message(text 1, text 2, percentage).
struct StatusBarView {
  bool visible = false;
  std::string line1;
  std::string line2;
  int percent = 0;
  // The filled part's width on a background `backgroundWidth` wide.
  int filledWidth(int backgroundWidth) const;
};
// All three empty hides the window. A text shows with its trailing blanks removed; a number given in
// place of a text is the percentage; the percentage is 0 to 100, rounded.
StatusBarView statusBarMessage(const rt::Value& text1, const rt::Value& text2, const rt::Value& percent);

class frmstatusbar : public rt::Object {
 public:
  ~frmstatusbar() override;
  std::string className() const override { return "frmstatusbar"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

  void message(const rt::Value& text1 = {}, const rt::Value& text2 = {}, const rt::Value& percent = {});
  // Hides the window when this object shows it.
  void release();
  const StatusBarView& view() const noexcept { return view_; }

 private:
  StatusBarView view_;
};

}  // namespace shell
