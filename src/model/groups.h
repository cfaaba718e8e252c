#pragma once
// The request folders: a tree of folders (the folder table, open under `_VXGRPS`) under one root,
// "Requests", that is not stored. vogroups lists the folders with the root row in front; selecting the
// root (or a folder whose row is gone) gives a new read-only root object. ogroup is one folder.

#include <string>

#include "model/sitem.h"
#include "model/vkelinfo.h"

namespace model {

inline constexpr const char* kRootFolder = "Requests";
inline constexpr const char* kRootFolderName = "Requests Root";

class ogroup : public sitem {
 public:
  ogroup();
  std::string className() const override { return "ogroup"; }

  // A stored folder from the current row of the folder table, or a new folder ("New Group" under the root).
  void Init(bool adding, const rt::ObjectRef& app) override;
  // The parent rule: the folder whose name is `name` (trailing blanks and case ignored) becomes the parent,
  // with the level below it and the order after it; no such folder, or no name, puts the folder under the
  // root. The folder table and the current table stay where they were.
  void parentgroup_assign(std::string_view name);
  // Stores the folder: 0, -6702 for the root, -6000 when the folder table is not open, -6701 without a
  // name (or with the placeholder "New Group..."). A new folder gets a key "K" and eight characters; the
  // direct children of the folder take its name as their parent's name.
  int update();
  bool Update() override { return update() == 0; }

  std::string GroupName, ParentGroup, ParentKey, GroupKey;
  double GroupLevel = 0, Order = 0;
  bool ReadOnly = false;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
};

class vogroups : public vkelinfo {
 public:
  vogroups();
  std::string className() const override { return "vogroups"; }

  // The key array: grp_ckey, grp_child, grp_ckey, grp_sibord, grp_nkey of every folder by level and
  // order, with the root row in front; row 1 is selected.
  int loadgroups();
  // As the base, but a row is matched to its record only by its key as stored, and a row without a
  // record (the root, a folder deleted since) selects a new read-only root object with 0.
  int SetIndex(size_t n) override;
  // The folder key field.
  std::string GetKey() const override;
  // Selects row n first when given, then deletes the selected folder (its subfolders and requests stay).
  void Remove(size_t n);
  void Remove() override { Delete(); }
  // A new folder (selected) named `name` under `parent` by the parent rule; not listed until the next load.
  rt::Value AddItem(std::string_view name, std::string_view parent);
  rt::Value AddItem() override { return AddItem("", ""); }
  // Adds the folder and stores it at once: the code of its update.
  int quickadd(std::string_view name, std::string_view parent);

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;
};

}  // namespace model
