// The action area without its widgets: the node tables of the four modes over temporary folders, the key
// tests of clicks, drops and file actions, "Delete All"'s files, dropped files, and the import list with a
// fake importer.

#include "reqmgr/actionarea.h"

#include "platform/mailmessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "../shell/shellfixture.h"
#include "fakeimporter.h"
#include "reqmgr/importlist.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;

// The file is read in binary mode so that line ends are not translated. The empty braces stand for
// the end iterator, and a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
using namespace reqmgr::action;

class ActionAreaTest : public shell::testing::ShellFixture {
 protected:
  ActionAreaTest() {
    // Some default folders are built from the current directory, so the test moves into its
    // temporary folder. The directory it came from is already saved, because member initialisers
    // run before this body.
    fs::current_path(dir.file(""));
    set("pf_impdr", rt::Value::text(dir.file("Imports")));
    set("pf_expdr", rt::Value::text(dir.file("Exports")));
    set("pf_batchdr", rt::Value::text(dir.file("Batches")));
  }
  // The process leaves the temporary folder here, before the base class is destroyed, because a
  // derived destructor runs first.
  ~ActionAreaTest() override { fs::current_path(former_); }

  // Parent folders are created as needed, so a test can name a file in a folder that does not
  // exist yet. The content is a single "x", as these tests look at names and not at what is
  // inside.
  std::string touch(const std::string& relative) {
    const fs::path p = dir.file(relative);
    fs::create_directories(p.parent_path());
    dir.write(relative, "x");
    return p.string();
  }
  // The result points into the given build, so that build must outlive it. It is null when the key
  // is absent, and the tests that use it directly compare the list of keys first.
  static const Node* find(const ModeBuild& b, const std::string& key) {
    for (const Node& n : b.nodes)
      if (n.key == key) return &n;
    return nullptr;
  }
  static std::vector<std::string> keys(const ModeBuild& b) {
    std::vector<std::string> out;
    for (const Node& n : b.nodes) out.push_back(n.key);
    return out;
  }

  fs::path former_ = fs::current_path();
};

TEST_F(ActionAreaTest, ImportModeListsExchangeFilesWithCountsOnlyForFoldersThatExist) {
  touch("Imports/b.xml");
  touch("Imports/A.VXX");
  touch("Imports/notes.txt");
  // Only the Exported folder is created, and it stays empty. It therefore shows the count (0),
  // while the absent Imported folder shows no count.
  fs::create_directories(dir.file("Exports/Exported"));
  const ModeBuild b = buildMode(Mode::Import);
  // File keys are "_i" followed by the name in capitals. The files are sorted by name, so A.VXX
  // comes before b.xml although it was created second, and notes.txt is left out because of its
  // extension.
  EXPECT_EQ(keys(b), (std::vector<std::string>{"_Import", "_Imports", "_iA.VXX", "_iB.XML", "_Imported", "_Exported"}));
  EXPECT_EQ(find(b, "_Import")->image, 4);
  EXPECT_EQ(find(b, "_Imports")->caption, "To Be Imported (2)");
  EXPECT_EQ(find(b, "_Imported")->caption, "Already Imported") << "the folder does not exist: no count";
  EXPECT_EQ(find(b, "_Exported")->caption, "Previously Exported (0)");
  const Node* file = find(b, "_iA.VXX");
  EXPECT_EQ(file->parent, "_Imports");
  EXPECT_EQ(file->image, 6);
  EXPECT_TRUE(file->imageKey.empty());
  EXPECT_TRUE(std::regex_match(file->caption, std::regex(R"(A\.VXX \(\d\d/\d\d/\d\d \d\d:\d\d:\d\d\))"))) << file->caption;
  EXPECT_EQ(b.defaultKey, "_Imports");
  EXPECT_FALSE(b.previousNode) << "IMPORT mode leaves PreviousNode alone";
  EXPECT_EQ(b.shown, (std::vector<std::string>{"cmdImport", "cmdOpen"}));
  // The import button is shown but not enabled at this point; only the open button can be used.
  EXPECT_EQ(b.enabled, (std::vector<std::string>{"cmdOpen"}));

  // With both exchange files gone the folder still holds notes.txt. That file does not count, so
  // no default node is chosen.
  fs::remove(dir.file("Imports/b.xml"));
  fs::remove(dir.file("Imports/A.VXX"));
  EXPECT_EQ(buildMode(Mode::Import).defaultKey, "") << "nothing to import: no default node";
}

TEST_F(ActionAreaTest, EachModeHasItsNodesImagesAndDefault) {
  touch("Batches/month end.dbf");
  // The memo file lies beside its batch table but gets no node of its own, as the expected keys
  // for batch mode show.
  touch("Batches/month end.fpt");
  touch("Exports/Exported/old.vxx");
  struct Case {
    Mode mode;
    std::vector<std::string> keys;
    std::string defaultKey, previous, header, label;
  };
  const Case cases[] = {
      {Mode::Export, {"_Export", "_NewExport", "_Exported", "_EOLD.VXX"}, "_NewExport", "_NewExport", "Export Folders",
       "Contents of new export file"},
      {Mode::Batch, {"_NewBatch", "_BatchList", "_bMONTH END.DBF"}, "_NewBatch", "_NewBatch", "Batch Workbench",
       "Steps in new batch file"},
      {Mode::Dashboard, {"_Dashboards", "_NewBatch", "_BatchList"}, "_NewBatch", "_NewDashboard", "Dashboards",
       "Contents of dashboard"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(modeName(c.mode));
    const ModeBuild b = buildMode(c.mode);
    EXPECT_EQ(keys(b), c.keys);
    EXPECT_EQ(b.defaultKey, c.defaultKey);
    // The previous node is optional. An unset value is replaced by a text that no case expects, so
    // it fails with a readable message and is not dereferenced.
    EXPECT_EQ(b.previousNode.value_or("<unchanged>"), c.previous);
    EXPECT_EQ(b.header, c.header);
    EXPECT_EQ(b.label, c.label);
  }
  const ModeBuild exp = buildMode(Mode::Export);
  EXPECT_EQ(find(exp, "_Exported")->caption, "Saved Exports (1)");
  EXPECT_EQ(find(exp, "_NewExport")->image, 6);
  const ModeBuild batch = buildMode(Mode::Batch);
  // The key keeps the file name in capitals with its extension. The caption drops the extension
  // and capitalises each word, so "month end.dbf" is shown as "Month End".
  EXPECT_EQ(find(batch, "_bMONTH END.DBF")->caption, "Month End");
  EXPECT_EQ(find(batch, "_bMONTH END.DBF")->imageKey, "BATCHFILE");
  EXPECT_EQ(find(batch, "_BatchList")->caption, "Existing Batches") << "batch folders carry no count";
  EXPECT_EQ(batch.enabled, (std::vector<std::string>{"cmdSaveBatch", "cmdRunBatch", "cmdBatchDetails"}));
  const ModeBuild dash = buildMode(Mode::Dashboard);
  // Dashboard mode uses the same key as batch mode for its new entry and differs in the caption.
  // Code that needs to tell the two apart must look at the mode or at the parent node.
  EXPECT_EQ(find(dash, "_NewBatch")->caption, "New Dashboard");
  EXPECT_EQ(dash.shown, (std::vector<std::string>{"cmdSaveBatch", "cmdRunBatch"})) << "no Options... for dashboards";
  EXPECT_TRUE(dash.dashboardArea);
}

TEST_F(ActionAreaTest, EmptyFolderSettingsGetTheirDefaultsAgain) {
  set("pf_impdr", rt::Value::text(""));
  set("pf_batchdr", rt::Value::text("  "));
  // A setting that is empty or holds only blanks is replaced by a folder under the current
  // directory. Asking for the folder also stores the default, so the setting must be read after
  // importsFolder() has been called.
  const std::string here = fs::current_path().string();
  EXPECT_EQ(importsFolder(), here + "/Imports");
  EXPECT_EQ(shell::textSetting("pf_impdr"), here + "/Imports");
  EXPECT_EQ(importedFolder(), here + "/Imports/Imported");
  EXPECT_EQ(batchFolder(), here + "/Batches");
  // One trailing separator is dropped, even a backslash, before "/" and the name are added.
  // Separators inside the folder name stay as they are.
  EXPECT_EQ(joinPath("C:\\Data\\", "x.vxx"), "C:\\Data/x.vxx");
}

TEST_F(ActionAreaTest, ClicksTestKeysInOrderAndCaseSensitively) {
  struct Case {
    const char* key;
    const char* previous;
    Click click;
  };
  // Whole folder keys must be tested before prefixes, because "_Imports" also starts with "_I",
  // the mark of an already imported file. Case decides between "_I" and "_i", so "_import" is
  // taken as a file in the imports folder. "_NewExport" does nothing when it was already the
  // previous node.
  const Case cases[] = {
      {"_Imports", "", Click::FolderNode},       {"_Imported", "", Click::FolderNode},
      {"_Exported", "", Click::FolderNode},      {"_Import", "", Click::ImportRoot},
      {"_Export", "", Click::ExportRoot},        {"_IX.VXX", "", Click::LoadImported},
      {"_iX.VXX", "", Click::LoadImports},       {"_EX.VXX", "", Click::LoadExported},
      {"_bMONTH.DBF", "", Click::LoadBatch},     {"_NewBatch", "_bX.DBF", Click::NewBatch},
      {"_NewExport", "_Export", Click::NewExport}, {"_NewExport", "_NewExport", Click::Nothing},
      {"_BatchList", "", Click::Nothing},        {"_Dashboards", "", Click::Nothing},
      {"_import", "", Click::LoadImports},
  };
  for (const Case& c : cases) EXPECT_EQ(clickAction(c.key, c.previous), c.click) << c.key << " after " << c.previous;
}

TEST_F(ActionAreaTest, DropsByKey) {
  struct Case {
    const char* key;
    TreeDrop drop;
  };
  // Drops compare the whole key, so "_ExportX" is unknown although it begins with "_Export". File
  // nodes and the two saved lists do not accept drops either.
  const Case cases[] = {{"_Export", TreeDrop::AddToExport},    {"_NewExport", TreeDrop::AddToExport},
                        {"_Import", TreeDrop::ImportFiles},    {"_Imports", TreeDrop::ImportFiles},
                        {"_Imported", TreeDrop::ImportFiles},  {"_NewBatch", TreeDrop::AddToBatch},
                        {"_Exported", TreeDrop::Unknown},      {"_BatchList", TreeDrop::Unknown},
                        {"_iX.VXX", TreeDrop::Unknown},        {"_ExportX", TreeDrop::Unknown}};
  for (const Case& c : cases) EXPECT_EQ(treeDropAction(c.key), c.drop) << c.key;
}

TEST_F(ActionAreaTest, FileActionsTestFolderKeysBeforeFilePrefixes) {
  // OLD.VXX lies only in Imported and NEW.VXX only in Imports. The key "_INEW.VXX" therefore looks
  // in Imported, finds nothing and gives no target, while "_iNEW.VXX" finds the file.
  const std::string file = touch("Imports/Imported/OLD.VXX");
  touch("Imports/NEW.VXX");
  using K = FileTarget::Kind;
  struct Case {
    const char* key;
    const char* parent;
    Mode mode;
    K kind;
    std::string where;
    Mode rebuild;
  };
  // The same key can lead to different places. "_BatchList" means the batch folder, but under the
  // "_Dashboards" parent it means DASHBOARDS in the current directory. "_Exported" keeps its
  // folder in both modes and rebuilds the mode it was used in.
  const Case cases[] = {
      {"_Imports", "_Import", Mode::Import, K::Folder, dir.file("Imports"), Mode::Import},
      {"_Imported", "_Import", Mode::Import, K::Folder, dir.file("Imports") + "/Imported", Mode::Import},
      {"_Exported", "_Import", Mode::Import, K::Folder, dir.file("Exports") + "/Exported", Mode::Import},
      {"_Exported", "_Export", Mode::Export, K::Folder, dir.file("Exports") + "/Exported", Mode::Export},
      {"_BatchList", "", Mode::Batch, K::Folder, dir.file("Batches"), Mode::Batch},
      {"_BatchList", "_Dashboards", Mode::Dashboard, K::Folder, fs::current_path().string() + "/DASHBOARDS", Mode::Dashboard},
      {"_Import", "", Mode::Import, K::None, "", Mode::None},
      {"_Export", "", Mode::Export, K::None, "", Mode::None},
      {"_IOLD.VXX", "_Imported", Mode::Import, K::File, file, Mode::None},
      {"_INEW.VXX", "_Imported", Mode::Import, K::None, "", Mode::None},
      {"_iNEW.VXX", "_Imports", Mode::Import, K::File, dir.file("Imports/NEW.VXX"), Mode::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const FileTarget t = fileTarget(c.key, c.parent, c.mode);
    EXPECT_EQ(t.kind, c.kind);
    // A folder target is checked for its path and for the mode to rebuild, a file target for its
    // path. For a target of kind None only the kind is compared.
    if (c.kind == K::Folder) {
      EXPECT_EQ(t.folder, c.where);
      EXPECT_EQ(t.rebuild, c.rebuild);
    }
    if (c.kind == K::File) {
      EXPECT_EQ(t.path, c.where);
    }
  }
}

// On a file system where letter case counts, a listed file is reached by the name it has on disk: its
// node shows it in capitals, and the node's key leads to the file.
TEST_F(ActionAreaTest, EveryListedFileIsOpenedByItsNameOnDisk) {
  // The names mix upper and lower case, so a path made from the capitals in the node would not
  // exist on a file system that distinguishes case. The exported file is tried from both modes
  // that list it.
  const std::string exported = touch("Exports/Exported/KelvaneExport202612281750-ann.VXX");
  const std::string pending = touch("Imports/Mixed Case.xml");
  const std::string imported = touch("Imports/Imported/old.vxx");
  struct Case {
    Mode mode;
    std::string file, caption;
  } cases[] = {{Mode::Export, exported, "KELVANEEXPORT202612281750-ANN.VXX"},
               {Mode::Import, exported, "KELVANEEXPORT202612281750-ANN.VXX"},
               {Mode::Import, pending, "MIXED CASE.XML"},
               {Mode::Import, imported, "OLD.VXX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ModeBuild b = buildMode(c.mode);
    // The node is found by its caption, which is the name in capitals followed by " (" and the
    // file's date. Calling rfind with position 0 tests whether the caption starts that way. The
    // pointer stays null if no node matches.
    const Node* listed = nullptr;
    for (const Node& n : b.nodes)
      if (n.caption.rfind(c.caption + " (", 0) == 0) listed = &n;
    ASSERT_NE(listed, nullptr) << "the file is listed in capitals";
    const FileTarget t = fileTarget(listed->key, listed->parent, c.mode);
    EXPECT_EQ(t.kind, FileTarget::Kind::File);
    EXPECT_EQ(t.path, c.file);
  }
}

TEST_F(ActionAreaTest, DeleteAllReachesOnlyTheFilesTheNodeLists) {
  touch("Imports/A.VXX");
  touch("Imports/b.xml");
  touch("Imports/readme.txt");
  const FileTarget folder = fileTarget("_Imports", "_Import", Mode::Import);
  std::vector<std::string> files = listedFiles(folder);
  // Only the two exchange files are returned, so deleting the whole list leaves readme.txt in the
  // folder.
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& f : files) EXPECT_TRUE(eraseListedFile(f));
  EXPECT_TRUE(fs::exists(dir.file("Imports/readme.txt")));

  // A batch file takes its memo file with it.
  touch("Batches/MONTH.DBF");
  // The memo file's name differs from the table's in case, MONTH against month, and must still be
  // recognised as its partner. The unrelated other.fpt must stay.
  touch("Batches/month.FPT");
  touch("Batches/other.fpt");
  files = listedFiles(fileTarget("_BatchList", "", Mode::Batch));
  // The memo file is not listed as a file of its own. It is removed by the call that erases the
  // table.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(eraseListedFile(files[0]));
  EXPECT_FALSE(fs::exists(dir.file("Batches/month.FPT")));
  EXPECT_TRUE(fs::exists(dir.file("Batches/other.fpt")));
}

TEST_F(ActionAreaTest, DroppedFilesLandSafelyAndUniquelyInTheImportsFolder) {
  const std::string vxx = touch("mail/report.VXX");
  const std::string png = touch("mail/chart.png");
  const std::string lower = touch("mail/sales.xml");
  // The picture is counted as invalid and skipped without stopping the files behind it. Copies
  // keep the case of their original names and are reported in the order of the drop.
  DropResult r = takeDroppedFiles({vxx, png, lower}, importsFolder());
  EXPECT_EQ(r.invalid, 1);
  EXPECT_EQ(r.copied, (std::vector<std::string>{dir.file("Imports/report.VXX"), dir.file("Imports/sales.xml")}));

  // Names with folder parts of either platform land inside the folder; a second one gets a new name.
  for (const char* name : {"..\\x.vxx", "../x.vxx"}) {
    EXPECT_EQ(safeImportName(name), "x.vxx") << name;
  }
  // The same file is dropped twice in one call. The first copy takes the name x.vxx, so the second
  // becomes x-2.vxx and does not overwrite it.
  const std::string x = touch("mail/x.vxx");
  r = takeDroppedFiles({x, x}, importsFolder());
  EXPECT_EQ(r.copied, (std::vector<std::string>{dir.file("Imports/x.vxx"), dir.file("Imports/x-2.vxx")}));
  // Nothing usable remains of "..", so a fixed name is given in its place.
  EXPECT_EQ(safeImportName(".."), "import.vxx");
}

// A dropped mail message gives its exchange attachments (base64, quoted-printable, RFC 2231 names, any case of
// the extension) under safe names; every other attachment is invalid; nothing of the message is run.
TEST_F(ActionAreaTest, ADroppedMailMessageGivesItsExchangeAttachments) {
  // The lambda writes a complete multipart message and returns its path. The parts are placed
  // between the opening text and the closing boundary, so an empty string gives a message without
  // attachments. The stream is a temporary, so the file is closed before the path is returned.
  auto message = [&](const std::string& name, const std::string& parts) {
    const std::string file = dir.file("mail/" + name);
    std::ofstream(file, std::ios::binary)
        << "From: Anna <anna@example.test>\r\nTo: b@example.test\r\nSubject: requests\r\nMIME-Version: 1.0\r\n"
        << "Content-Type: multipart/mixed; boundary=\"next\"\r\n\r\n--next\r\nContent-Type: text/plain\r\n\r\n"
        << "The requests are attached.\r\n" << parts << "--next--\r\n";
    return file;
  };
  auto attachment = [](const std::string& disposition, const std::string& encoding, const std::string& body) {
    return "--next\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; " + disposition +
           "\r\nContent-Transfer-Encoding: " + encoding + "\r\n\r\n" + body + "\r\n";
  };
  // The message lambda opens its file directly and does not create folders, so the mail folder has
  // to exist first.
  fs::create_directories(dir.file("mail"));
  // The cases cover decoding and naming. In quoted-printable "=3D" stands for "=", and in the
  // encoded file name "%20" stands for a blank. The name "../x.vxx" loses its folder part, and a
  // picture adds to the invalid count.
  struct Case {
    const char* name;
    std::string parts;
    std::vector<std::pair<std::string, std::string>> saved;  // file in the imports folder, its bytes
    int invalid;
  } cases[] = {
      {"vxx-and-png.eml",
       attachment("filename=\"report.VXX\"", "base64", "PHJlcXVlc3RzLz4=") +
           attachment("filename=\"chart.png\"", "base64", "iVBORw0KGgo="),
       {{"report.VXX", "<requests/>"}}, 1},
      {"rfc2231.EML", attachment("filename*=UTF-8''sales%20data.xml", "quoted-printable", "<a x=3D\"1\"/>"),
       {{"sales data.xml", "<a x=\"1\"/>"}}, 0},
      {"climb.eml", attachment("filename=\"../x.vxx\"", "base64", "PHgvPg=="), {{"x.vxx", "<x/>"}}, 0},
      {"none.eml", "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The imports folder is emptied for each case. Otherwise files of earlier cases would lead to
    // numbered names and upset the count at the end of the loop.
    fs::remove_all(importsFolder());
    DropResult r = takeDroppedFiles({message(c.name, c.parts)}, importsFolder());
    EXPECT_EQ(r.invalid, c.invalid);
    // The text after << is evaluated only when the check fails, which means the list has a first
    // entry. Calling front() on an empty list would be undefined.
    EXPECT_TRUE(r.refused.empty()) << r.refused.front();
    std::vector<std::string> want;
    for (const auto& [file, bytes] : c.saved) {
      want.push_back(dir.file("Imports/" + file));
      EXPECT_EQ(readAll(want.back()), bytes);
    }
    EXPECT_EQ(r.copied, want);
    EXPECT_EQ(listFiles(importsFolder(), false).size(), want.size()) << "nothing else lands there";
  }
  // An attachment over the limit is not decoded, and the drop says so.
  const std::string big = message("big.eml", attachment("filename=\"big.vxx\"", "base64", std::string(64, 'A')));
  // Four base64 characters give three bytes, so the 64 letters decode to 48 bytes. That is over a
  // limit of 16 and within one of 1000. The attachment is still reported when it is too large, but
  // without its bytes.
  std::vector<plat::ReceivedAttachment> got = plat::mailAttachments(big, 16);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].tooLarge);
  EXPECT_TRUE(got[0].bytes.empty());
  // The letter A stands for six zero bits in base64, so the decoded content is 48 zero bytes.
  EXPECT_EQ(plat::mailAttachments(big, 1000)[0].bytes, std::string(48, '\0'));
}

TEST_F(ActionAreaTest, PendingImportsMakeTheFolder) {
  // The question creates the missing imports folder as a side effect and answers false, since a
  // new folder is empty. The file added afterwards counts although its extension is in capitals.
  EXPECT_FALSE(haspendingimports());
  EXPECT_TRUE(fs::is_directory(dir.file("Imports")));
  touch("Imports/a.XML");
  EXPECT_TRUE(haspendingimports());
}

// ---- the import list ----------------------------------------------------------------------------------

class ImportListTest : public ActionAreaTest {
 protected:
  // The base constructor has already set the folder settings to the temporary folder, so they
  // still apply after this change of directory. The base destructor returns to the directory it
  // saved.
  ImportListTest() {
    // The pictures the installation ships.
    fs::current_path(KV_SOURCE_DIR "/data/files");
    importer = std::make_shared<FakeImporter>();
  }
  std::shared_ptr<FakeImporter> importer;
};

TEST_F(ImportListTest, AFileWithoutRequestsShowsItsCountsAndNoImport) {
  // The fake file holds no requests, 2 relationships and 5 data items. The list then shows a
  // notice and the two counts in place of request rows, with columns set to 0.
  importer->files["empty.vxx"] = {{}, 2, 5};
  std::string reason;
  ASSERT_TRUE(importlist::loadFile(importer, "empty.vxx", reason));
  const auto list = importlist::importListRows(importer);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->columns, 0);
  ASSERT_EQ(list->rows.size(), 3u);
  EXPECT_EQ(list->rows[0].columns[0], "No requests in import file");
  EXPECT_EQ(list->rows[1].columns[0], "2 Relationships");
  EXPECT_TRUE(list->rows[1].disabled);
  EXPECT_EQ(list->rows[2].columns[0], "5 Data Items");
  EXPECT_FALSE(list->importEnabled);
}

TEST_F(ImportListTest, RequestsShowTheirTypePicturesAndRemovingThemDisablesImport) {
  importer->files["two.vxx"] = {{{"SALES", "Sales", "Cross-Tab"}, {"SALES2", "Sales again", "Summary"}, {"LIST", "List", "Detail"}}};
  std::string reason;
  ASSERT_TRUE(importlist::loadFile(importer, "two.vxx", reason));
  auto list = importlist::importListRows(importer);
  ASSERT_EQ(list->rows.size(), 3u);
  EXPECT_EQ(list->columns, 5);
  EXPECT_TRUE(list->importEnabled);
  // Only the name of the picture is searched for, so a folder in front of it does not matter.
  // Cross-Tab, Summary and Detail each have their own picture.
  EXPECT_NE(list->rows[0].picture.find("smallxtb.bmp"), std::string::npos);
  EXPECT_NE(list->rows[1].picture.find("smallsum.bmp"), std::string::npos);
  EXPECT_NE(list->rows[2].picture.find("smalldet.bmp"), std::string::npos);

  // Trailing blanks and letter case are ignored, so the padded "SALES" and the lower-case "list"
  // both match. The comparison still covers the whole name, which keeps SALES2. The rows have to
  // be fetched again, since the earlier list is not updated.
  importlist::removePending({"SALES          ", "list"});
  list = importlist::importListRows(importer);
  ASSERT_EQ(list->rows.size(), 1u) << "names are compared whole: SALES2 stays";
  EXPECT_EQ(shell::text::trimAll(list->rows[0].columns[0]), "SALES2");
  // Removing the last request leaves nothing to import, so the import is disabled.
  importlist::removePending({"SALES2"});
  EXPECT_FALSE(importlist::importListRows(importer)->importEnabled);
}

TEST_F(ImportListTest, ALoadThatFailsGivesTheImportersReason) {
  importer->failure = "no file was specified";
  // The prefix "_E" selects the exported folder and the rest of the key is the file name. The path
  // and the label are filled in even though the load fails, so the caller can still say which file
  // was meant. No import stays open afterwards.
  const importlist::NodeLoad load = importlist::loadFromNode(importer, "_EOLD.VXX");
  EXPECT_FALSE(load.loaded);
  EXPECT_EQ(load.reason, "no file was specified");
  EXPECT_EQ(load.path, dir.file("Exports") + "/Exported/OLD.VXX");
  EXPECT_EQ(load.label, "Contents of export file: " + load.path);
  EXPECT_FALSE(importlist::pendingOpen());
}

TEST_F(ImportListTest, AnImportedFileIsKeptInImportedOnce) {
  const std::string imported = dir.file("Imports") + "/Imported";
  const std::string saved = touch("Exports/Exported/OLD.VXX");
  // With the last argument true the source is erased once its copy is in the Imported folder. The
  // file has then moved and exists in one place.
  importlist::Kept k = importlist::keepImportedFile(saved, imported, true);
  EXPECT_TRUE(k.copied);
  EXPECT_TRUE(k.erased);
  EXPECT_TRUE(fs::exists(imported + "/OLD.VXX"));
  EXPECT_FALSE(fs::exists(saved));

  // Here the source already lies in the target folder. Nothing is copied and nothing is erased,
  // because erasing it would remove the only copy.
  k = importlist::keepImportedFile(imported + "/OLD.VXX", imported, true);
  EXPECT_FALSE(k.copied);
  EXPECT_FALSE(k.erased);
  EXPECT_TRUE(fs::exists(imported + "/OLD.VXX"));
}

}  // namespace
}  // namespace reqmgr::testing
