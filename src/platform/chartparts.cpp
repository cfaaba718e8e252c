/*
 * Finds the chart parts behind a sheet and rewrites their XML as text in, text out. A sheet leads
 * through its relationships to a drawing, and the drawing's chart references lead to the parts.
 * Each rewrite parses the whole part, edits the tree in place and writes it out again, so no state
 * is kept between calls. The place of each inserted element matters, because the chart format
 * fixes the order of sibling elements.
 */
#include "platform/chartparts.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/xlsxpackage.h"
#include "runtime/error.h"

namespace plat {

namespace {

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Throws InvalidArgument on malformed XML, so callers always get a parsed tree. The default parse
// options drop the XML declaration, which is why saved() puts one back.
pugi::xml_document parsed(std::string_view xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size()))
    throw rt::Error::withMessage(rt::err::InvalidArgument, "A chart part of the workbook is not XML");
  return doc;
}

// Raw format adds no indentation or line breaks between elements. The library's own declaration is
// suppressed because kXmlHead already supplies one, with the standalone mark.
std::string saved(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return kXmlHead + out.str();
}

pugi::xml_node addValue(pugi::xml_node parent, const char* name, const char* value) {
  pugi::xml_node n = parent.append_child(name);
  n.append_attribute("val") = value;
  return n;
}

// Looks the child up afresh after each removal, since a removed node's handle is no longer valid;
// the loop ends when child() gives an empty node.
void removeChildren(pugi::xml_node parent, std::initializer_list<const char*> names) {
  for (const char* name : names)
    while (pugi::xml_node n = parent.child(name)) parent.remove_child(n);
}

bool isAxis(std::string_view name) {
  return name == "c:valAx" || name == "c:catAx" || name == "c:dateAx" || name == "c:serAx";
}

}  // namespace

// An unknown sheet or one without a drawing gives an empty list. A part that the drawing refers to
// twice is listed twice.
std::vector<std::string> chartPartsOfSheet(const XlsxPackage& package, std::string_view sheetName) {
  std::vector<std::string> out;
  auto sheet = package.sheetPart(sheetName);
  if (!sheet) return out;
  for (const auto& toDrawing : package.relationships(*sheet)) {
    if (toDrawing.type != "drawing") continue;
    // The relationships alone give no drawing order, so they serve only as a lookup, and the order
    // comes from walking the drawing's XML below.
    std::map<std::string, std::string> charts;  // relationship id -> chart part
    for (const auto& r : package.relationships(toDrawing.target))
      if (r.type == "chart") charts[r.id] = r.target;
    std::string bytes = package.read(toDrawing.target);
    pugi::xml_document doc = parsed(bytes);
    // Every chart reference of the drawing, in document order.
    for (pugi::xpath_node ref : doc.select_nodes("//*[local-name()='chart'][@*[local-name()='id']]")) {
      std::string id;
      // The prefix bound to the relationships namespace may vary, so only the ending of the
      // attribute's name is compared.
      for (pugi::xml_attribute a : ref.node().attributes())
        if (std::string_view(a.name()).ends_with(":id")) id = a.as_string();
      if (auto it = charts.find(id); it != charts.end()) out.push_back(it->second);
    }
  }
  return out;
}

// Only the first plot element of the matching flat kind is converted. A part without one is
// refused, and this also catches a missing chart or plot area, since lookups on empty nodes give
// empty nodes.
std::string chartIn3D(std::string_view chartXml, ChartKind kind) {
  const char* flat = nullptr;
  const char* deep = nullptr;
  switch (kind) {
    case ChartKind::Column3D: case ChartKind::Bar3D: flat = "c:barChart", deep = "c:bar3DChart"; break;
    case ChartKind::Line3D: flat = "c:lineChart", deep = "c:line3DChart"; break;
    case ChartKind::Area3D: flat = "c:areaChart", deep = "c:area3DChart"; break;
    case ChartKind::Pie3D: flat = "c:pieChart", deep = "c:pie3DChart"; break;
    default: return std::string(chartXml);
  }
  pugi::xml_document doc = parsed(chartXml);
  pugi::xml_node chart = doc.child("c:chartSpace").child("c:chart");
  pugi::xml_node plot = chart.child("c:plotArea");
  pugi::xml_node plotted = plot.child(flat);
  if (!plotted) throw rt::Error::withMessage(rt::err::InvalidArgument, "A chart part of the workbook has no plot of its kind");
  plotted.set_name(deep);
  for (pugi::xml_node s : plotted.children("c:ser")) removeChildren(s, {"c:trendline"});

  // The view: pies are tilted, the others turned a little, columns and bars with right-angled axes.
  pugi::xml_node view = chart.insert_child_before("c:view3D", plot);
  const bool pie = kind == ChartKind::Pie3D;
  addValue(view, "c:rotX", pie ? "30" : "15");
  addValue(view, "c:rotY", pie ? "0" : "20");
  const bool rightAngled = kind == ChartKind::Column3D || kind == ChartKind::Bar3D;
  addValue(view, "c:rAngAx", rightAngled ? "1" : "0");
  // Perspective has no meaning with right-angled axes, and a pie goes without it, so only lines
  // and areas get this value.
  if (!pie && !rightAngled) addValue(view, "c:perspective", "30");

  // What the flat plot may hold and the 3-D one may not.
  switch (kind) {
    case ChartKind::Column3D: case ChartKind::Bar3D: removeChildren(plotted, {"c:overlap", "c:serLines"}); break;
    case ChartKind::Line3D: removeChildren(plotted, {"c:hiLowLines", "c:upDownBars", "c:marker", "c:smooth"}); break;
    case ChartKind::Pie3D: removeChildren(plotted, {"c:firstSliceAng"}); break;
    default: break;
  }

  if (kind == ChartKind::Line3D) {
    // A 3-D line chart runs its series along a third axis: the plot names it, and the plot area holds it.
    long highest = 0;
    std::string valueAxis;
    pugi::xml_node lastAxis;
    for (pugi::xml_node n : plot.children()) {
      if (!isAxis(n.name())) continue;
      lastAxis = n;
      std::string id = n.child("c:axId").attribute("val").as_string();
      highest = std::max(highest, std::atol(id.c_str()));
      if (std::string_view(n.name()) == "c:valAx") valueAxis = id;
    }
    // One above the highest id in use cannot clash with another axis: with axes 500 and 501 the
    // series axis becomes 502.
    std::string seriesAxis = std::to_string(highest + 1);
    pugi::xml_node lastId;
    for (pugi::xml_node id : plotted.children("c:axId")) lastId = id;
    // The new id must follow the plot's existing ones. Inserting after an empty node would fail,
    // hence the append when there are none.
    pugi::xml_node id = lastId ? plotted.insert_child_after("c:axId", lastId) : plotted.append_child("c:axId");
    id.append_attribute("val") = seriesAxis.c_str();
    pugi::xml_node ax = lastAxis ? plot.insert_child_after("c:serAx", lastAxis) : plot.append_child("c:serAx");
    addValue(ax, "c:axId", seriesAxis.c_str());
    addValue(ax.append_child("c:scaling"), "c:orientation", "minMax");
    // The axis is marked deleted, so it is there for the plot to refer to but is not drawn.
    addValue(ax, "c:delete", "1");
    addValue(ax, "c:axPos", "b");
    addValue(ax, "c:majorTickMark", "out");
    addValue(ax, "c:minorTickMark", "none");
    addValue(ax, "c:tickLblPos", "nextTo");
    addValue(ax, "c:crossAx", valueAxis.empty() ? "0" : valueAxis.c_str());
    addValue(ax, "c:crosses", "autoZero");
  }
  return saved(doc);
}

// The new paragraph goes after the last one present, so a second call would add a third line. A
// chart without title text is refused.
std::string chartWithSecondTitleLine(std::string_view chartXml, std::string_view line) {
  pugi::xml_document doc = parsed(chartXml);
  pugi::xml_node rich = doc.child("c:chartSpace").child("c:chart").child("c:title").child("c:tx").child("c:rich");
  if (!rich) throw rt::Error::withMessage(rt::err::InvalidArgument, "A chart part of the workbook has no title text");
  pugi::xml_node last;
  for (pugi::xml_node p : rich.children("a:p")) last = p;
  pugi::xml_node p = last ? rich.insert_child_after("a:p", last) : rich.append_child("a:p");
  pugi::xml_node def = p.append_child("a:pPr").append_child("a:defRPr");
  // Sizes are in hundredths of a point, so 800 is 8 points. Size and weight are set both as the
  // paragraph's default and on the run itself.
  def.append_attribute("sz") = "800";
  def.append_attribute("b") = "0";
  pugi::xml_node run = p.append_child("a:r");
  pugi::xml_node props = run.append_child("a:rPr");
  props.append_attribute("lang") = "en-US";
  props.append_attribute("sz") = "800";
  props.append_attribute("b") = "0";
  // The copy gives the view the terminating null that set() needs; characters such as & are
  // escaped on saving.
  run.append_child("a:t").text().set(std::string(line).c_str());
  return saved(doc);
}

}  // namespace plat
