#pragma once
// The customisation layer. For a class of a base library there is a class of the same name followed by
// "_rdf" in a layer library; windows place their controls and make their dialogs and panels through the
// "_rdf" names, so a site that supplies its own "_rdf" class (a plug-in of the layer library's name in the
// plugins folder) changes every window that uses it. An "_rdf" class makes its base class, as the base
// library holds it when it is made, and adds nothing, except for the few pages listed in custompages.h.
// A base class that is not registered (yet) makes its "_rdf" class error 1733 as well.

#include <string_view>
#include <vector>

namespace ui {

struct LayerLibrary {
  std::string_view library;      // the layer library ("vxrdfctrls")
  std::string_view baseLibrary;  // where the base classes are ("vxbasectrls")
  std::vector<std::string_view> classes;  // the "_rdf" names
};

// The layer libraries as the program registers them.
const std::vector<LayerLibrary>& layerLibraries();

}  // namespace ui
