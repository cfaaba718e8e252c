// A site's plug-in, as the window tests build it: its own text box in place of the program's vxtextbox_rdf.
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace {

class SiteTextBox : public ui::vxtextbox {
 public:
  SiteTextBox() { setPlaceholderText("site text box"); }
};

const ui::QtClassRegistrar siteTextBox("vxtextbox_rdf", "vxrdfctrls",
                                       [](shell::ObjectArgs&) -> QObject* { return new SiteTextBox; });

}  // namespace
