// A site's plug-in, as the window tests build it: its own text box in place of the program's vxtextbox_rdf,
// and a control kind of its own.
#include <QDial>

#include "ui/activex.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace {

class SiteTextBox : public ui::vxtextbox {
 public:
  SiteTextBox() { setPlaceholderText("site text box"); }
};

const ui::QtClassRegistrar siteTextBox("vxtextbox_rdf", "vxrdfctrls",
                                       [](shell::ObjectArgs&) -> QObject* { return new SiteTextBox; });

const ui::ControlKindRegistrar dial("SiteCtl.Dial.1", {"SiteCtl.Dial"}, "{5A17E000-0000-4000-8000-000000000002}",
                                    [] { return new QDial; });

}  // namespace
