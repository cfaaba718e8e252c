#pragma once
// Database containers: a container is a table file (.DBC, with its .DCT memo file) of object rows, each
// with its number, the number of its parent, its type and its name. The rows of type "Database" describe
// the container itself; a "Table" row (parent: the container) names a table of the container and records
// the table's file, relative to the container's folder, in its PROPERTY memo; "Field" rows (parent: the
// table) name the table's fields; "View" rows name views, which hold a statement and no file.
//
// PROPERTY holds properties one after another: a 4-byte little-endian length of the whole entry, a
// 2-byte little-endian kind (1: text), a 1-byte property number and the value's bytes ending with a zero
// byte. Property 1 of a table is its file.
//
// Reading checks every row, number and length against the file before it is used: a container that is
// not a table of this layout, that has no "Database" row, whose tables hang below anything but the
// container, or whose properties run past their memo is refused (error 1552) and nothing is kept of it.
//
//   rt::Container::create("/data/sales.dbc");
//   rt::Container::addTable("/data/sales.dbc", "cars", "/data/cars.dbf");
//   rt::Containers& open = rt::containers();
//   rt::Container& db = open.open("/data/sales.dbc");  // and current
//   std::optional<std::string> file = db.tableFile("CARS");  // "/data/cars.dbf"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct ContainerObject {
  int32_t id = 0;
  int32_t parent = 0;
  std::string type;  // "Database", "Table", "Field", "View", ...
  std::string name;
  std::string file;  // a table's file as the container records it (relative to the container's folder)
};

class Container {
 public:
  // Reads a container: error 1 when the file is missing, 1552 when it is no container or is damaged.
  static std::shared_ptr<Container> read(const std::string& path);
  // Writes an empty container (error 7 when the file exists).
  static void create(const std::string& path);
  // Records a table file in a container under `name` (error 1552 when the container already has an
  // object of that name, or the table belongs to another container) and marks the table's header as
  // belonging to the container. Both files must be closed.
  static void addTable(const std::string& containerPath, std::string_view name, const std::string& tableFile);

  const std::string& path() const noexcept { return path_; }
  // The container's name: its file name without folder and extension.
  const std::string& name() const noexcept { return name_; }
  const std::vector<ContainerObject>& objects() const noexcept { return objects_; }
  std::vector<std::string> tables() const;
  std::vector<std::string> views() const;
  // Names compare without regard to case.
  bool hasView(std::string_view name) const;
  // The full path of a table's file, resolved against the container's folder; nothing when the container
  // has no such table or records no file for it.
  std::optional<std::string> tableFile(std::string_view name) const;

 private:
  std::string path_, name_;
  std::vector<ContainerObject> objects_;
};

// The containers open in this run and the current one.
class Containers {
 public:
  // Opens a container (or finds it open by its file) and makes it current; errors as Container::read.
  Container& open(const std::string& path);
  // By name, without regard to case; nullptr when none of that name is open.
  Container* find(std::string_view name) const;
  // By its file; nullptr when that file is not open as a container.
  Container* findPath(const std::string& path) const;
  Container* current() const noexcept { return current_; }
  // Makes an open container current (by name; empty: none). False when none of that name is open.
  bool setCurrent(std::string_view name);
  void close(std::string_view name);
  void closeAll();

 private:
  std::vector<std::shared_ptr<Container>> open_;
  Container* current_ = nullptr;
};

// The containers of the current run.
Containers& containers();

}  // namespace rt
