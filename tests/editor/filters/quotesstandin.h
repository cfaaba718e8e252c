#pragma once
// The Filter Quotes window as a test drives it: a stand-in registered in its place that answers what it
// is told.

#include <memory>
#include <string>

#include "editor/filters/vxflquot.h"
#include "shell/forms.h"

namespace editor::testing {

// The Filter Quotes window as a person uses it: it answers what it is told, when it is there at all.
struct QuotesPerson {
  bool there = true;
  std::string answer;
  int shown = 0;
};
inline QuotesPerson quotesPerson;

class ScriptedQuotes : public shell::ShellForm {
 public:
  explicit ScriptedQuotes(std::shared_ptr<FilterQuotes> logic) : logic_(std::move(logic)) {}
  void showModal() override {
    ++quotesPerson.shown;
    logic_->answer(quotesPerson.answer);
  }

 private:
  std::shared_ptr<FilterQuotes> logic_;
};

// Stands in for the Filter Quotes window while a test of the value rules runs; the window comes back
// afterwards.
class QuotesStandIn {
 public:
  QuotesStandIn() {
    if (const shell::ClassRegistry::Entry* e = shell::classes().findIn("vxflquot", "vxforms")) window_ = e->factory;
    shell::classes().add("vxflquot", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
      auto logic = shell::formLogic<FilterQuotes>(args);
      return logic && quotesPerson.there ? std::make_shared<ScriptedQuotes>(logic) : nullptr;
    });
  }
  ~QuotesStandIn() {
    if (window_) shell::classes().add("vxflquot", "vxforms", window_);
  }
  QuotesStandIn(const QuotesStandIn&) = delete;
  QuotesStandIn& operator=(const QuotesStandIn&) = delete;

 private:
  shell::ClassFactory window_;
};

}  // namespace editor::testing
