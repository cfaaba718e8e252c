/*
 * Records each change of a merge as it is made, so that undo can reverse it and commit can forget
 * it. Rows are remembered by alias and record number, folders by key, files by target and kept
 * copy. undo takes the files first, then the folders, then the rows, and needs the tables still
 * open under the same aliases.
 */
#include "exchange/rqstimpundo.h"

#include <filesystem>

#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/filer.h"

namespace exchange {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderAlias = "_VXGRPS";

}  // namespace

MergeJournal::MergeJournal(std::string keepFolder) : keepFolder_(std::move(keepFolder)) {}

void MergeJournal::append(rt::WorkArea& area) {
  area.appendBlank();
  // The record number is known only after the append, and a failed append leaves nothing in the
  // journal.
  rows_.push_back({area.alias(), area.recno(), true});
}

void MergeJournal::remove(rt::WorkArea& area) {
  area.deleteRecord();
  rows_.push_back({area.alias(), area.recno(), false});
}

void MergeJournal::addedFolder(std::string key) {
  folders_.push_back(std::move(key));
}

void MergeJournal::replaceFile(const std::string& from, const std::string& target) {
  std::vector<std::string> sources{from}, targets{target};
  for (const std::string& c : shell::companionFiles(from)) sources.push_back(c);
  for (const std::string& c : shell::companionFiles(target)) targets.push_back(c);
  // Sources and targets are paired by position, the main file first and the companions after it in
  // the order companionFiles gives.
  for (size_t i = 0; i < targets.size(); ++i) {
    std::error_code ec;
    const bool source = i < sources.size() && fs::exists(sources[i], ec);
    const bool existing = fs::exists(targets[i], ec);
    if (!source && !existing) continue;
    File f{targets[i], std::nullopt};
    if (existing) {
      // The counter gives each kept file its own name, kept1, kept2 and so on, so files of the
      // same name from different folders do not collide. A copy that fails throws before the
      // target is touched.
      const std::string keep = (fs::path(keepFolder_) / ("kept" + std::to_string(++kept_))).string();
      fs::copy_file(targets[i], keep, fs::copy_options::overwrite_existing, ec);
      if (ec) throw rt::Error::withMessage(rt::err::AccessDenied, "The file " + targets[i] + " could not be kept: " + ec.message());
      f.kept = keep;
    }
    // Remembered before the write, so that a write that fails half-way is undone as well.
    files_.push_back(f);
    if (source) {
      rt::copyFileBeside(sources[i], targets[i]);
    } else {
      fs::remove(targets[i], ec);
      if (ec) throw rt::Error::withMessage(rt::err::AccessDenied, "The file " + targets[i] + " could not be removed: " + ec.message());
    }
  }
}

void MergeJournal::commit() {
  for (const File& f : files_) {
    std::error_code ec;
    // An error here is ignored: a copy left behind does not make the merge fail.
    if (f.kept) fs::remove(*f.kept, ec);
  }
  rows_.clear();
  folders_.clear();
  files_.clear();
}

bool MergeJournal::undo() {
  bool whole = true;
  // Newest first, so a target replaced twice ends with the copy kept before the first replacement.
  for (auto f = files_.rbegin(); f != files_.rend(); ++f) {
    try {
      std::error_code ec;
      if (f->kept) {
        rt::copyFileBeside(*f->kept, f->target);
        fs::remove(*f->kept, ec);
      } else if (fs::exists(f->target, ec)) {
        // The removal stands before && so that it is tried even when an earlier step has already
        // failed.
        whole = fs::remove(f->target, ec) && whole;
      }
    } catch (const rt::Error&) {
      whole = false;
    }
  }
  rt::Session& s = rt::session();
  if (rt::WorkArea* folders = s.find(kFolderAlias)) {
    for (const std::string& key : folders_) {
      try {
        for (uint32_t r = 1; r <= folders->table().recordCount(); ++r) {
          folders->goTo(r);
          if (!folders->deleted() && rt::chars::trimRight(folders->get("grp_ckey").asString()) == key)
            folders->deleteRecord();
        }
      } catch (const rt::Error&) {
        whole = false;
      }
    }
  } else if (!folders_.empty()) {
    whole = false;
  }
  // The reverse order matters for a row both appended and removed by the merge: it is recalled,
  // then deleted, and ends deleted. Forwards it would end up live.
  for (auto r = rows_.rbegin(); r != rows_.rend(); ++r) {
    try {
      rt::WorkArea* area = s.find(r->alias);
      if (!area) {
        whole = false;
        continue;
      }
      area->goTo(r->recno);
      if (r->appended) area->deleteRecord();
      else area->recall();
    } catch (const rt::Error&) {
      whole = false;
    }
  }
  // The lists are emptied even after a failed step, so a second undo would not try it again.
  rows_.clear();
  folders_.clear();
  files_.clear();
  return whole;
}

}  // namespace exchange
