#pragma once
// The "Overwrite Warning" question of an import: the warning text, then "Do you want to overwrite?", and
// four answers: Yes (1), Yes to All (2), No (0, also Esc) and No to All (-1).

#include <string>

#include "ui/basecontrols.h"
#include "ui/vxform.h"

namespace exchange {

class overwrite : public ui::vxform {
  Q_OBJECT
 public:
  explicit overwrite(const std::string& warning, QWidget* parent = nullptr);
  int nRetVal = 0;

  ui::vxlabel* lblWarning = nullptr;
  ui::vxcmdbtn *cmdYes = nullptr, *cmdYesAll = nullptr, *cmdNo = nullptr, *cmdNoAll = nullptr;
};

// Shows the dialog modally and returns its answer (0 when no window can be shown).
int showOverwrite(const std::string& warning);

}  // namespace exchange
