#pragma once
// The prompt window "vxprompt": a word-wrapped question beside a picture, Yes, No (also Esc) and the box
// "Do not prompt again". Its answer (0 No, 1 Yes, 2 Yes with the box ticked) is kept in the prompt's logic.

#include <QCheckBox>
#include <QLabel>
#include <memory>

#include "shell/newobj.h"
#include "shell/prompts.h"
#include "ui/vxform.h"

namespace ui {
class vxcmdbtn;
}

namespace maintenance {

class vxprompt : public ui::vxform {
 public:
  vxprompt(std::shared_ptr<shell::PromptForm> logic, shell::ObjectArgs& args);

  int nresult() const { return logic_->result(); }
  QLabel* lblCaption() const { return caption_; }
  QLabel* img() const { return img_; }
  // The picture file shown, or empty when the program's own information picture stands in for it.
  const QString& pictureFile() const { return picture_; }
  QCheckBox* chkNoMore() const { return noMore_; }
  ui::vxcmdbtn* cmdYes() const { return yes_; }
  ui::vxcmdbtn* cmdNo() const { return no_; }

 private:
  std::shared_ptr<shell::PromptForm> logic_;
  QLabel *caption_, *img_;
  QString picture_;
  QCheckBox* noMore_;
  ui::vxcmdbtn *yes_, *no_;
};

}  // namespace maintenance
