#pragma once
// crqstsortline: one sort line of a request, a data item (a dictionary item or a column of the request)
// sorted ascending or descending. A grouped line is also a group level of the report: it has the header
// and footer options below and owns the group's calculations (a crqstcalcs collection).
//
// Assigning and reading follow the rules of the sort and group editor:
//   Grouped       keeps the request's GroupCount, the " (Grouped)" of the caption and GroupCalc in step;
//                 a line without request refuses the change with a run-time error
//   Order         the first letter, with "[Unselected]" while the request's columns lack the item
//   the options   turning one on marks the line "FORM," in GroupCalc
//   GroupCalc     reads with ",CAL" added while the group has calculations
//   DataItemName  the data item's own name, empty without data item
// A line loaded from a saved row whose item is neither in the dictionary nor among the columns keeps
// the row's key (`StoredKey`), so that saving writes the sort back instead of dropping it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/object.h"

namespace model {

class crqstsortline : public DynamicObject {
 public:
  crqstsortline();
  std::string className() const override { return "crqstsortline"; }
  // Lines are filled by assigning their properties; Init does nothing.
  void Init(const rt::Value&, const rt::ObjectRef&) {}

  void setGrouped(bool on);
  void setOrder(std::string_view assigned);
  std::string groupCalc() const;
  std::string dataItemName() const;
  // Destroy: the line no longer belongs to a request.
  void Destroy() { request_.reset(); }

  // Stored values, without the read rules.
  bool grouped() const noexcept { return grouped_; }
  const std::string& caption() const noexcept { return caption_; }
  const std::string& order() const noexcept { return order_; }
  const std::string& calculation() const noexcept { return calculation_; }
  const std::string& fieldName() const noexcept { return fieldName_; }
  const std::string& storedKey() const noexcept { return storedKey_; }
  const rt::ObjectRef& dataItem() const noexcept { return dataItem_; }
  const rt::ObjectRef& calculations() const noexcept { return calculations_; }
  rt::ObjectRef request() const { return request_.lock(); }
  // The key the line is saved under: its data item's name, else the key it was loaded with.
  std::string key() const { return dataItem_ ? dataItemName() : storedKey_; }

  // The group options, in the order the saved group option rows list them.
  enum Option {
    NewPage,
    NewHeader,
    ResetPage,
    HeaderLine,
    HeaderBox,
    HideHeaderLabel,
    FooterLineAbove,
    FooterLineBelow,
    FooterBox,
    RepeatHeader,
    NoHeader,
    NoFooter,
    HideFooterCaption,
    HideFooterLabel,
    SmartGroup,
    OptionCount
  };
  static std::string_view optionName(Option o);
  // An option's value: NewHeader is a number (of lines) or a logical value, the others logical.
  const rt::Value& option(Option o) const { return options_[o]; }
  // Whether an option is on: true, or a number other than 0.
  bool isOn(Option o) const;
  // Assigns an option: turning on one of the options with a rule (all but HeaderBox and FooterBox)
  // marks the line "FORM," in GroupCalc.
  void setOption(Option o, const rt::Value& v);

  // The line's own properties in alphabetical order, as moving a line copies them.
  static const std::vector<std::string_view>& propertyNames();

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  // Whether the group has calculations (its collection holds lines).
  bool hasCalculations() const;

  std::string caption_;
  rt::ObjectRef dataItem_;
  mutable std::string dataItemName_;
  std::string order_ = "A";
  bool grouped_ = false;
  mutable std::string groupCalc_;
  rt::ObjectRef calculations_;
  std::string calculation_;
  std::string fieldName_;
  std::string sample_;
  std::weak_ptr<rt::Object> request_;  // the request owns its sorts
  rt::Value nItem_ = rt::Value::logical(false);
  std::vector<rt::Value> options_;
  bool showHeaderLabel_ = false;
  bool showFooterLabel_ = false;
  std::string storedKey_;
};

// The text of the run-time error a line without request raises when it is grouped or ungrouped.
inline constexpr const char* kGroupedProblem = "Problem with Grouped Item definition";
// The error number of an error the program raises with a message of its own.
inline constexpr int kUserDefinedError = 1098;

}  // namespace model
