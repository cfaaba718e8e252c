#pragma once
// What the "Output Choices" window (Next Action) decides: what follows a preview, given back in the
// output stage's choice values (opb_print, opb_export, opb_form, opb_prev, opb_sql, opb_done, with
// opb_sendmail and op_msgemail for mailing the file). The send-to list is the site's pg_outopts with
// "Print" in front unless an entry begins with it, or the built-in list, whose entries are the ones the
// output stage carries out. The form writes no file and sends nothing; the output stage acts on the choice.
// Qt-free: the window (class "vxoutgui") shows it.

#include <string>
#include <vector>

#include "shell/forms.h"

namespace editor {

// The built-in send-to list, in its order.
const std::vector<std::string>& defaultSendTo();

class NextActionForm : public shell::FormLogic {
 public:
  // Reads the request, the run's record count and the site's list.
  NextActionForm();
  std::string className() const override { return "vxoutgui"; }

  struct Labels {
    std::string request, name, description, requestTypeIs, output, layout, tally;
  };
  std::string caption() const;
  const Labels& labels() const { return labels_; }
  const std::vector<std::string>& entries() const { return entries_; }

  // The send-to entry chosen (from 0); the first at the start.
  void choose(size_t entry);
  size_t chosen() const { return chosen_; }
  // "Email To" may be ticked (the entry is not a print); the address is typed while it is ticked.
  bool emailEnabled() const;
  bool addressEnabled() const;
  bool emailTicked() const;
  void setEmail(bool ticked);
  void setAddress(const std::string& address);
  std::string address() const;

  bool layoutEnabled() const;   // the user may edit layouts
  bool showSqlVisible() const;  // pf_showSQL

  // The buttons. Go is refused (false, the window stays) when the address is not a list of addresses.
  bool go();
  void editLayout();
  void preview();
  void showSql();
  void close();

  static constexpr std::size_t kAddressLength = 100;

 private:
  Labels labels_;
  std::vector<std::string> entries_;
  size_t chosen_ = 0;
};

}  // namespace editor
