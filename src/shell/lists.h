#pragma once
// Lists that windows and the application object offer: the database views the data dictionary names, the
// platforms a report or label layout file holds records for, and the layout styles of a style picker with
// the preference set's default style on top. An entry that begins with "\" is shown but cannot be chosen.

#include <string_view>

#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace shell {

// The views named by the data items (rdi_views) and the relationships (join_views), each once (names
// compared exactly), sorted; their number. `menu` has no effect here. 0 when the data-item table cannot
// be opened.
int vxvuload(rt::Array& views, bool menu = false);

// Without a file: the current platform, "WINDOWS". With one: the platforms among "DOS", "WINDOWS" and
// "MAC" that its rows are for, as "DOS,WINDOWS" (a layout of the oldest kind is for DOS alone), or with
// `wanted` whether the file holds that platform; an empty text for a missing or unopenable file.
rt::Value vxpltfrm(std::string_view file = {}, std::string_view wanted = {});

// The styles of Rpt_Style in display order (character styles left out on request or when pg_guionly is
// on); with more than one, the default-style entry first. Their number, the default entry not counted.
int vxlodsty(rt::Array& styles, bool noCharacterStyles = false);

}  // namespace shell
