/*
 * Registers the base controls and, on top of base classes, the "_rdf" layer classes, so that both
 * can be made by name. A static object fills the registry during static initialization: the
 * controls get factories that simply create them, the layer classes get factories built from the
 * table in layerLibraries(). Making a layer object finds the base class in its base library, runs
 * that factory, then renames the result and adds the layer's own controls. New layer classes are
 * therefore added in the table, with no factory of their own.
 */
#include "ui/rdflayer.h"

#include <string>

#include "runtime/error.h"
#include "shell/text.h"
#include "ui/basecontrols.h"
#include "ui/custompages.h"
#include "ui/newobj.h"
#include "ui/vxform.h"

namespace ui {

namespace {

constexpr std::string_view kSuffix = "_rdf";

// Makes the base class of an "_rdf" class from the base library, then adds what the layer class adds.
shell::ClassFactory layerClass(std::string rdfName, std::string baseLibrary) {
  // The names are captured by value because the factory stays in the registry after layerClass()
  // has returned.
  return [rdfName, baseLibrary](shell::ObjectArgs& args) -> rt::ObjectRef {
    // The suffix is cut off by length alone: "vxgrid_rdf" has 10 characters, and 10 less 4 leaves
    // "vxgrid". Names in the table must therefore end in the suffix, as nothing here checks it.
    std::string base = rdfName.substr(0, rdfName.size() - kSuffix.size());
    // The base is looked up when an object is made, not when the class is registered, so the order
    // in which the libraries register does not matter.
    const shell::ClassRegistry::Entry* entry = shell::classes().findIn(base, baseLibrary);
    if (!entry) throw rt::Error(rt::err::ClassNotFound, base);
    rt::ObjectRef made = entry->factory(args);
    // An object that is not a UiObject is returned just as the base factory made it, with neither
    // the new name nor added controls.
    if (auto* object = dynamic_cast<UiObject*>(made.get())) {
      object->setClassName(rdfName);
      // Without a Qt object behind it there is nothing to add controls to, and only the name
      // changes.
      if (object->object()) addLayerControls(rdfName, *object->object());
    }
    return made;
  };
}

// The base controls of vxbasectrls, made without a parent; a window adds them to itself.
template <class T>
QtFactory control() {
  // The arguments are not used, so T needs a default constructor and has to derive from QObject.
  return [](shell::ObjectArgs&) -> QObject* { return new T; };
}

struct Registration {
  Registration() {
    const char* lib = "vxbasectrls";
    // These lines create temporaries just for what their constructors do; no registrar object is
    // kept.
    QtClassRegistrar("vxlabel", lib, control<vxlabel>());
    QtClassRegistrar("vxtextbox", lib, control<vxtextbox>());
    QtClassRegistrar("vxeditbox", lib, control<vxeditbox>());
    QtClassRegistrar("vxcombobox", lib, control<vxcombobox>());
    QtClassRegistrar("vxchkbox", lib, control<vxchkbox>());
    QtClassRegistrar("vxcmdbtn", lib, control<vxcmdbtn>());
    QtClassRegistrar("vxlistbox", lib, control<vxlistbox>());
    QtClassRegistrar("vxspinner", lib, control<vxspinner>());
    QtClassRegistrar("vxoptiongrp", lib, control<vxoptiongrp>());
    QtClassRegistrar("vxpageframe", lib, control<vxpageframe>());
    QtClassRegistrar("vxcontainer", lib, control<vxcontainer>());
    QtClassRegistrar("vxgrid", lib, control<vxgrid>());
    QtClassRegistrar("vxshape", lib, control<vxshape>());
    QtClassRegistrar("vximage", lib, control<vximage>());
    QtClassRegistrar("vxcustom", lib, control<vxcustom>());
    QtClassRegistrar("vxtimer", lib, control<vxtimer>());
    QtClassRegistrar("vxcmdgroup", lib, control<vxcmdgroup>());
    QtClassRegistrar("vxdescbar", lib, control<vxdescbar>());
    QtClassRegistrar("vxform", lib, control<vxform>());
    // Listing a class does not check that its base exists: vxactivex_rdf is added here whether or
    // not there is a vxactivex, and if none is found, making the object throws ClassNotFound.
    for (const LayerLibrary& layer : layerLibraries())
      for (std::string_view name : layer.classes)
        shell::classes().add(name, layer.library, layerClass(std::string(name), std::string(layer.baseLibrary)));
  }
};

}  // namespace

const std::vector<LayerLibrary>& layerLibraries() {
  // Being local, the table is built on the first call, so it is ready even when that call comes
  // from the static object below. An entry gives the library its classes are registered in, then
  // the one their bases are searched in: cntdetail_rdf is added to vxui, and its base cntdetail is
  // looked up in vxlivedesign. A class put under the wrong entry would be searched in the wrong
  // base library.
  static const std::vector<LayerLibrary> layers = {
      {"vxrdfctrls",
       "vxbasectrls",
       {"vxactivex_rdf",   "vxchkbox_rdf",    "vxcmdbtn_rdf",   "vxcmdgroup_rdf",  "vxcombobox_rdf", "vxcontainer_rdf",
        "vxcoolbar_rdf",   "vxcustom_rdf",    "vxeditbox_rdf",  "vxform_rdf",      "vxgrid_rdf",     "vximage_rdf",
        "vximagelist_rdf", "vxlabel_rdf",     "vxlistbox_rdf",  "vxlistview_rdf",  "vxoptiongrp_rdf", "vxpageframe_rdf",
        "vxshape_rdf",     "vxspinner_rdf",   "vxstatusbar_rdf", "vxtextbox_rdf",  "vxtoolbar_rdf",  "vxtreeview_rdf",
        "vxtimer_rdf",     "vxdescbar_rdf"}},
      {"vxformsrdf",
       "vxforms",
       {"vxfltaar_rdf", "vxlblfld_rdf", "vxlblpck_rdf", "vxnewfdr_rdf", "vxojopts_rdf", "vxoutgui_rdf", "vxreqcal_rdf",
        "vxreqedt_rdf", "vxreqfin_rdf", "vxreqfld_rdf", "vxreqflt_rdf", "vxreqmgr_rdf", "vxreqsrt_rdf", "vxrpgprt_rdf",
        "vxrpopts_rdf", "vxrptype_rdf", "vxxtbedt_rdf", "overwrite_rdf", "vxsaveas_rdf", "vxrpspec_rdf", "vxlogusr_rdf",
        "vxunion_rdf",  "vxtopten_rdf", "vxojmods_rdf", "vxedtexp_rdf", "vxfrmpth_rdf", "vxdemoer_rdf", "vxabouts_rdf",
        "vxdemov1_rdf", "vxdemov2_rdf", "vxdemov3_rdf", "vxtoowid_rdf", "vxexplan_rdf", "vxnavmap_rdf", "vxmastdt_rdf",
        "vxmsgtxt_rdf", "vxhdrlin_rdf", "vxedtmsg_rdf", "vxflquot_rdf", "vxgetfil_rdf", "vxputfil_rdf", "vxreqofl_rdf",
        "vxfltopt_rdf", "vxreqwiz_rdf", "vxtbrcst_rdf"}},
      {"vxrdfcustctrls",
       "vxcustctrls",
       {"cbowizardselector_rdf", "conreqedt_rdf", "joincontroller_rdf", "lstutlmgr_rdf", "sprfldwiz_rdf",
        "sprfltokc_rdf",         "sprfltopt_rdf", "sprfltval_rdf",      "sprfltwiz_rdf", "sprlblfld_rdf",
        "sprlblfldwiz_rdf",      "sprreqcal_rdf", "sprreqflt_rdf",      "sprreqmgr_rdf", "sprreqwiz_rdf",
        "sprxtbedt_rdf",         "sprxtbwiz_rdf", "txtpassword_rdf",    "sprreqedt_rdf", "sprreqout_rdf",
        "sproutwiz_rdf",         "sprreqsrt_rdf", "sprsrtwiz_rdf",      "sprreqfld_rdf"}},
      {"vxui",
       "vxworkbench",
       {"cntreqtabs_rdf",        "cntxtabitems_rdf",       "cntlabelitems_rdf",  "cntdataitemsfull_rdf",
        "cntgeneral_rdf",        "cntfilteredit_rdf",      "cntsortfull_rdf",    "cntoutputoptions_rdf",
        "cntspecproc_rdf",       "frmeditsummary_rdf",     "vxreqprops_rdf",     "cntoptbrowse_rdf",
        "cntoptreport_rdf",      "cntoptspreadsheet_rdf",  "cntoptchart_rdf",    "cntoptxml_rdf",
        "cntoptdata_rdf",        "cntopttext_rdf",         "cntoptlayout_rdf",   "cntoptsendto_rdf",
        "cntreqlock_rdf",        "frmprinteropts_rdf",     "frmemailoptions_rdf", "frmsumcalcs_rdf",
        "frmreqedit_rdf",        "frmreqgroupoptions_rdf", "cntsumbuttons_rdf",  "cnttabgroupfooter_rdf",
        "cnttabgroupheader_rdf", "cntoptnone_rdf",         "cntoptcustom_rdf",   "cntoptlabels_rdf",
        "cntreqprops_rdf",       "cntoptxlrepopts_rdf",    "vxpagesetup_rdf",    "vxoversized_rdf",
        "cntoptpivot_rdf",       "cnttabtotalfooter_rdf",  "cntpdffiller_rdf",   "cntoptformfill_rdf",
        "vxlinkreport_rdf"}},
      // vxui serves two base libraries: the live design's classes are listed apart.
      {"vxui",
       "vxlivedesign",
       {"cntpreview_rdf", "frmitemformat_rdf", "frmitemeditquick_rdf", "cntxtabdetail_rdf", "cntreqbuttons_rdf",
        "frmvxreport_rdf", "cntlabdetail_rdf", "cntdetail_rdf", "cntgroupfooter_rdf", "cntgroupheader_rdf",
        "cntreptitle_rdf", "cntrepsorts_rdf", "cntrepfilter_rdf", "cntpageheader_rdf", "cntpagefooter_rdf",
        "cntrepsummary_rdf", "frmitemexcel_rdf", "vxrepset_rdf"}},
  };
  return layers;
}

namespace {
// Constructing this object does the whole registration, once; nothing refers to it afterwards.
const Registration registration;
}

}  // namespace ui
