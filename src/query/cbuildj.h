#pragma once
// The join-path builder: chooses the relationships that connect every table of a request, bringing in
// intermediate tables where no direct relationship exists, and gives the join string (the conditions
// joined by " AND "), optionally one row per chosen relationship in the join lines cursor VXCJOINS, and in
// some dialects the intermediate tables added to the caller's FROM list.
//
// The algorithm is written once, over a JoinDataSource that says where the request's tables come from,
// which work area holds the relationship table and where intermediate tables go. FromListSource is the
// procedural one (the caller's q_fromary and Rpt_Join); the request object has its own.
//
// The caller's named values read or written by a build: q_fromary, q_fromcnt, q_from, txt_from, txt_wrap,
// txt_wrap_cs, q_join, sf_alias, sf_instcnt, rq_view, rq_advsql, pf_rmdtype, pf_fltjoi, pg_osqlmgr
// (cSqlVersion) and slDebug. Every caller declares them private before the call.
//
// Aliases are compared as 48-character padded text, case-sensitively, except where a build tests whether
// a table is used by any relationship at all.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {
class WorkArea;
}

namespace query {

// Where a build takes the request's tables from and where it puts what it adds.
class JoinDataSource {
 public:
  virtual ~JoinDataSource() = default;
  // The request's first `count` FROM aliases, in their order.
  virtual std::vector<std::string> fromAliases(int count) = 0;
  // Whether an alias (padded to 48 characters) is among the request's FROM aliases.
  virtual bool isFromAlias(std::string_view alias48) = 0;
  // The alias of the work area that holds the relationship table.
  virtual std::string joinAlias() = 0;
  // The work area whose rows give the largest weight (the number of passes).
  virtual std::string weightAlias() { return joinAlias(); }
  // Adds an intermediate table to the FROM aliases: `alias` (trimmed) goes after the first `fromCount`
  // entries and the `appended` - 1 intermediate tables added before it.
  virtual void addFromAlias(const std::string& alias, int fromCount, int appended) = 0;
  // A candidate path was extended; `alias` (trimmed) is the last table added to it.
  virtual void traceExtension(std::string_view alias) { (void)alias; }
};

// The procedural source: the caller's q_fromary (and q_fromcnt) and the relationship table under Rpt_Join.
class FromListSource : public JoinDataSource {
 public:
  std::vector<std::string> fromAliases(int count) override;
  bool isFromAlias(std::string_view alias48) override;
  std::string joinAlias() override { return "Rpt_Join"; }
  void addFromAlias(const std::string& alias, int fromCount, int appended) override;
};

// An alias as relationships compare it: its first 48 characters, padded with blanks to 48.
std::string pad48(std::string_view alias);

class cbuildj {
 public:
  // A candidate path of the indirect search: from an unconnected table to the start table.
  struct Candidate {
    bool complete = false;
    int joins = 0;               // number of relationships on the path
    int sum = 0;                 // sum of their weights
    std::vector<int> tables;     // the path's tables (indexes into aNodes), the unconnected one first
    size_t origin = 0;           // position of the unconnected table in aUnJoined
  };

  // The procedural builder: FromListSource.
  cbuildj();
  // A builder over another source, which must outlive it.
  explicit cbuildj(JoinDataSource& source);

  // Builds the joins of the first `tnFromCnt` FROM aliases: the join string, empty when they cannot all
  // be joined, for a single table and for none. With `tlCreateJoinTable` the chosen relationships become
  // rows of VXCJOINS, which must be open. `tlSilent` suppresses "No Joins Available" (never "No Related
  // Joins Available"). The relationship work area gets back its filter and record; its order is left at
  // JOIN (alias1 or alias2 when a table is used by no relationship).
  std::string GetJoinString(bool tlCreateJoinTable, int tnFromCnt, bool tl_outjoin = false, bool tlSilent = false);

  // State of the last build, for its readers.
  bool lCreateJoinTable = false;
  int nFromCnt = 0;
  bool l_outjoin = false;  // kept for the caller; the build does not depend on it
  bool lSilent = false;
  std::string cJoinString;
  std::vector<std::pair<std::string, int>> aTmpFrom;  // alias padded to 48, level
  std::vector<std::string> aTables;                   // the FROM aliases in level order
  std::vector<std::string> aUnJoined;                 // tables not yet connected (empty: none left)
  std::vector<std::string> aJoined;                   // connected tables, the start table first
  std::string cStartTable;
  std::vector<std::pair<std::string, std::string>> aAllAliases;  // intermediate tables: alias, file (trimmed)
  int nAliasCount = 0;
  int nIndirectWidth = 15;  // the most joins of one indirect path
  int nMaxPref = 0;         // the largest relationship weight: the number of passes
  bool lDirectJoinAdded = false, lIndirectJoinAdded = false, lLinkAdded = false;
  std::vector<Candidate> aIndirect;                    // candidates of the last indirect search
  std::vector<std::string> aNodes;                     // the tables the candidates name, in alias order
  std::vector<std::string> aTempJoin1;                 // tables of the path being extended
  std::vector<std::pair<std::string, int>> aTempJoin2;  // its neighbours: alias, weight
  std::string cAlias1;  // the table named by "No Joins Available"

 private:
  // One visible relationship row, in JOIN order.
  struct Link {
    uint32_t recno;
    std::string alias1, alias2;  // padded to 48
    int weight;
  };
  // A build refused on the way (a message is shown); the join string is empty.
  struct Refused {};

  void PreSortFromOrder(int n);
  void FindStartTable();
  void SetMaxJoinWeight();
  void CheckJoinFilters();
  void InitProcessingArrays();
  bool CheckTablesInJoinTable();
  void AddToAllAliases();
  void AddToJoinTable();
  void UpdateJoinString();
  void BuildDirectJoins(int w);
  void InitUnjoinedTablesList();
  void BuildIndirectJoins(int w);
  void GetUnretrievedTables(const Candidate& row);
  void UpdateUnjoinedTablesList(size_t row);
  bool CheckIfCompleteJoin(const Candidate& row) const;
  const Candidate* GetBestJoin();
  void UpdateFromClause();
  std::string GenInstJoin(std::string cond = {}, std::string alias1 = {}, std::string alias2 = {});
  std::string GenInstName(std::string_view alias, int n) const;
  void BuildJoins();

  // Helpers of the steps.
  void loadLinks();
  void record(const Link& link);
  void joinLinesRow(std::string_view condition, std::string_view instanced, std::string_view instance);
  bool isJoined(const std::string& alias) const;
  bool isUnjoined(const std::string& alias) const;
  void removeUnjoined(const std::string& alias);
  void notice(const std::string& text) const;
  int node(const std::string& alias);

  JoinDataSource& source_;
  FromListSource own_;
  rt::WorkArea* join_ = nullptr;  // the relationship work area during a build
  std::vector<Link> links_;
  // The indirect search: per table its neighbours within the pass's weight (node, weight), and which
  // (table, number of joins) states are settled.
  std::vector<std::vector<std::pair<int, int>>> neighbours_;
  std::vector<std::vector<bool>> settled_;
  std::vector<size_t> frontier_;  // candidate rows not yet taken, a heap ordered by preference
};

}  // namespace query
