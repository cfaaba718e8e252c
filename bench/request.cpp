// A whole request run on a large table: a copy of the bundled installation whose sample SALES table holds
// 1,000,000 sales (same structure, of the sample's cars, buyers, makes and models, drawn with a fixed seed)
// runs the stored request "SALES BY MAKE" headless into its PDF file through the real run: query, layout
// generation, report engine. Prints request_seconds= with the stages (query_seconds=, layout_seconds=,
// render_seconds=), peak_rss_mb= of the run and query_peak_rss_mb=, the peak when the query was done, and
// render_cpu_seconds=, the processor time of the report stage, which the load of a shared machine
// disturbs less than its elapsed time.
//
// The floor is what the same work costs without the system: SQLite running the equivalent SELECT over the
// same rows, and a plain QPdfWriter program drawing the same lines (one per sale and one per make's totals),
// as bench_report draws its own. request_vs_floor_ratio= is the run's time over the floor's;
// render_floor_seconds= is the drawing part of the floor alone and render_vs_floor_ratio= the report stage's
// time over it.
//
// The same request is then sent to a delimited file and to a spreadsheet, each run in a process of its own
// so that its peak memory is its own: csv_seconds= and xlsx_seconds= (with the output stage alone as
// csv_output_seconds= and xlsx_output_seconds=), csv_peak_rss_mb= and xlsx_peak_rss_mb=, and the peaks when
// the query was done, csv_query_peak_rss_mb= and xlsx_query_peak_rss_mb=. Their floors run
// SQLite's SELECT and write its rows with a plain buffered CSV writer and with libxlsxwriter in
// constant-memory mode (the same cells: text, the date as a date cell, the amount as a number):
// csv_floor_seconds=, xlsx_floor_seconds=, and the writing part alone, csv_write_floor_seconds= and
// xlsx_write_floor_seconds= (the floor's time less that of stepping through the same SELECT). csv_vs_floor_ratio=
// and xlsx_vs_floor_ratio= are the run's time over its floor's, as request_vs_floor_ratio= is.

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/commandline.h"
#include "plainpdf.h"
#include "output/vxrunrpt.h"
#include "program/logon.h"
#include "program/vxkelvane.h"
#include "query/runservices.h"
#include "run/vxreqrun.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "runtime/value/date.h"
#include "systables/install/sample.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSales = 1'000'000;  // a number given on the command line makes a smaller run, for a profiler
constexpr uint64_t kSeed = 0x53616c6573ULL;

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies the rows of a sample table into SQLite: every field as text, numbers as numbers.
void load(sqlite3* db, const fs::path& dbf, const std::string& name) {
  std::shared_ptr<rt::Table> t = rt::Table::open(dbf.string());
  std::string create = "CREATE TABLE " + name + "(", insert = "INSERT INTO " + name + " VALUES(";
  for (size_t i = 0; i < t->fields().size(); ++i) {
    create += (i ? "," : "") + t->fields()[i].name;
    insert += i ? ",?" : "?";
  }
  check(sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr), db);
  sqlite3_stmt* st;
  check(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr), db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  for (uint32_t r = 1; r <= t->recordCount(); ++r) {
    const char* rec = t->record(r);
    for (size_t i = 0; i < t->fields().size(); ++i) {
      rt::Value v = t->get(rec, static_cast<int>(i));
      const int col = static_cast<int>(i) + 1;
      if (v.isNumeric())
        sqlite3_bind_double(st, col, v.asNumber());
      else if (v.type() == rt::Type::Date)
        sqlite3_bind_int(st, col, v.julianDay());
      else
        sqlite3_bind_text(st, col, trimmed(v.asString()).c_str(), -1, SQLITE_TRANSIENT);
    }
    check(sqlite3_step(st), db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

// Replaces the sample's SALES with `sales` sales of its cars to its buyers, with the sample's indexes.
void writeSales(const fs::path& sample, int sales) {
  struct Car {
    std::string id;
    double asking;
  };
  std::vector<Car> cars;
  {
    std::shared_ptr<rt::Table> t = rt::Table::open((sample / "CARS.DBF").string());
    const int id = t->fieldIndex("car_id"), asking = t->fieldIndex("asking");
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
      const char* rec = t->record(r);
      cars.push_back({t->get(rec, id).asString(), t->get(rec, asking).asNumber()});
    }
  }
  std::vector<std::string> buyers;
  {
    std::shared_ptr<rt::Table> t = rt::Table::open((sample / "BUYERS.DBF").string());
    const int id = t->fieldIndex("buyer_id");
    for (uint32_t r = 1; r <= t->recordCount(); ++r) buyers.push_back(t->get(t->record(r), id).asString());
  }
  const fs::path file = sample / "SALES.DBF";
  std::vector<rt::FieldDef> fields;
  rt::CreateOptions options;
  {
    std::shared_ptr<rt::Table> old = rt::Table::open(file.string());
    fields = old->fields();
    options.version = old->version();
    options.codePage = old->codePage();
  }
  for (const char* ext : {".DBF", ".FPT", ".CDX"}) fs::remove(fs::path(file).replace_extension(ext));

  systables::install::SeededRandom rnd(kSeed);
  const int32_t firstDay = rt::julianFromYmd(2021, 1, 1), lastDay = rt::julianFromYmd(2025, 12, 31);
  static const char* payments[] = {"Finance", "Finance", "Card", "Transfer", "Transfer", "Cash"};
  {
    std::shared_ptr<rt::Table> t = rt::Table::create(file.string(), fields, options);
    const int saleId = t->fieldIndex("sale_id"), carId = t->fieldIndex("car_id"), buyerId = t->fieldIndex("buyer_id"),
              day = t->fieldIndex("sale_date"), amount = t->fieldIndex("amount"),
              commission = t->fieldIndex("commission"), payment = t->fieldIndex("payment");
    const int amountDec = fields[static_cast<size_t>(amount)].decimals;
    for (int i = 1; i <= sales; ++i) {
      const Car& car = cars[static_cast<size_t>(rnd.between(0, static_cast<int64_t>(cars.size()) - 1))];
      const double a = std::round(car.asking * rnd.fraction(0.92, 1.02) / 10.0) * 10.0;
      char id[16];
      std::snprintf(id, sizeof id, "%07d", i);
      std::string rec = t->blankRecord();
      t->put(rec, saleId, rt::Value::text(id));
      t->put(rec, carId, rt::Value::text(car.id));
      t->put(rec, buyerId, rt::Value::text(buyers[static_cast<size_t>(rnd.between(0, static_cast<int64_t>(buyers.size()) - 1))]));
      t->put(rec, day, rt::Value::date(static_cast<int32_t>(rnd.between(firstDay, lastDay))));
      t->put(rec, amount, rt::Value::number(a, 10, amountDec));
      t->put(rec, commission, rt::Value::number(std::round(a * 3.0) / 100.0, 9, 2));
      t->put(rec, payment, rt::Value::text(payments[rnd.between(0, 5)]));
      t->append(rec);
    }
  }
  rt::UseOptions o;
  o.exclusive = true;
  o.area = 0;
  rt::WorkArea& area = rt::session().use(file.string(), o);
  for (const char* tag : {"sale_id", "car_id", "buyer_id", "sale_date"}) {
    rt::IndexOnOptions io;
    io.tag = tag;
    rt::indexOn(area, tag, io);
  }
  rt::session().closeAll();
}

// The run's stages, timed by wrapping the run's own stage functions.
struct Stages {
  double engine = 0, layout = 0, output = 0, outputCpu = 0;
  double queryPeakMb = 0;  // the process's peak memory when the query and layout were done
};

// The peak memory of this process's own address space. Not the process's rusage: in a process that another
// one started, that counts the peak of the address space the starter lent it until its exec.
double peakRssMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

bool runRequest(const fs::path& home, const std::string& request, Stages& stages, std::string& log) {
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  runtime.get<output::PreviewScreen>().present = false;
  auto host = std::make_shared<rt::ScriptedHost>();
  host->setLog([&log](const std::string& line) { log += line + "\n"; });
  runtime.setHost(host);
  program::LogonSource& logon = runtime.get<program::LogonSource>();
  logon.unattended = true;
  std::string password = slurp(home / "ADMIN-PASSWORD.txt");
  password = password.substr(0, password.find('\n'));
  logon.password = password;
  fs::current_path(home);

  run::RunStages& s = run::runStages();
  auto engine = s.engine;
  auto output = s.output;
  s.engine = [&](std::string_view option, rt::Value& a, rt::Value& b, rt::Value& c, rt::Value& d) {
    // Layout generation runs inside the query engine's call: its time is taken out of the query's.
    std::function<bool()>& prepare = query::runServices().vxprpfrx;
    auto generate = prepare;
    prepare = [&] {
      auto t0 = Clock::now();
      bool ok = generate ? generate() : true;
      stages.layout += since(t0);
      return ok;
    };
    auto t0 = Clock::now();
    bool ok = engine(option, a, b, c, d);
    stages.engine += since(t0);
    stages.queryPeakMb = peakRssMb();
    prepare = generate;
    return ok;
  };
  s.output = [&] {
    auto t0 = Clock::now();
    const double cpu0 = cpuSeconds();
    bool ok = output();
    stages.output += since(t0);
    stages.outputCpu += cpuSeconds() - cpu0;
    return ok;
  };
  app::CommandLine cl = app::parseCommandLine({"--headless", "--user", "ADMIN", "REQUEST", request});
  bool ok = false;
  try {
    ok = program::vxkelvane(cl.entry);
  } catch (const std::exception& e) {
    log += std::string("exception: ") + e.what() + "\n";
  }
  s.engine = engine;
  s.output = output;
  rt::session().closeAll();
  fs::current_path("/");
  return ok;
}

// The floor's database: the sample tables in SQLite with indexes on the join keys.
sqlite3* floorDatabase(const fs::path& sample) {
  sqlite3* db = nullptr;
  check(sqlite3_open(":memory:", &db), db);
  for (const char* t : {"MAKES", "MODELS", "CARS", "SALES"}) load(db, sample / (std::string(t) + ".DBF"), t);
  check(sqlite3_exec(db,
                     "CREATE INDEX c_id ON cars(car_id); CREATE INDEX mo_id ON models(model_id);"
                     "CREATE INDEX ma_id ON makes(make_id); ANALYZE;",
                     nullptr, nullptr, nullptr),
        db);
  return db;
}

// SQLite's SELECT of the request's columns in its order, each row handed to `row`; the seconds it took.
double selectRows(sqlite3* db, const std::function<void(sqlite3_stmt*)>& row) {
  const char* select =
      "SELECT ma.make_name, mo.model_name, s.sale_id, s.sale_date, s.amount FROM sales s "
      "JOIN cars c ON s.car_id = c.car_id JOIN models mo ON c.model_id = mo.model_id "
      "JOIN makes ma ON mo.make_id = ma.make_id ORDER BY ma.make_name, s.sale_date";
  auto t0 = Clock::now();
  sqlite3_stmt* st;
  check(sqlite3_prepare_v2(db, select, -1, &st, nullptr), db);
  while (sqlite3_step(st) == SQLITE_ROW) row(st);
  sqlite3_finalize(st);
  return since(t0);
}

const char* columnText(sqlite3_stmt* st, int c) { return reinterpret_cast<const char*>(sqlite3_column_text(st, c)); }

// The PDF floor: the rows drawn by plain QPdfWriter calls, a line per sale and a line per make's count, total
// and average. `drawing` gets the time spent in the drawing calls and in finishing the file.
double pdfFloor(sqlite3* db, const fs::path& pdf, size_t& rowsOut, double& drawing) {
  auto t0 = Clock::now();
  std::optional<PlainPdf> plain(std::in_place, pdf.string());
  drawing = since(t0);
  QPdfWriter& writer = plain->writer;
  QPainter& p = plain->painter;
  const double line = 0.18 * 1200, top = 0.5 * 1200, bottom = 10.5 * 1200;
  double y = top;
  auto draw = [&](const std::vector<std::pair<double, QString>>& cells) {
    if (y + line > bottom) writer.newPage(), y = top;
    for (const auto& [x, text] : cells) p.drawText(QRectF(x * 1200, y, 2.0 * 1200, line), Qt::AlignLeft | Qt::AlignTop, text);
    y += line;
  };
  std::string make;
  double count = 0, total = 0;
  auto footer = [&] {
    if (count > 0)
      draw({{0.5, QString::number(count)}, {4.5, QString::number(total, 'f', 2)}, {6.0, QString::number(total / count, 'f', 2)}});
    count = total = 0;
  };
  rowsOut = 0;
  double seconds = selectRows(db, [&](sqlite3_stmt* st) {
    auto d0 = Clock::now();
    std::string m = columnText(st, 0);
    if (m != make) footer(), make = m, draw({{0.5, QString::fromStdString(m)}});
    const double amount = sqlite3_column_double(st, 4);
    rt::Ymd d = rt::ymdFromJulian(sqlite3_column_int(st, 3));
    draw({{0.5, QString::fromStdString(m)},
          {2.0, QString::fromUtf8(columnText(st, 1))},
          {4.0, QString::fromUtf8(columnText(st, 2))},
          {5.0, QString::asprintf("%02d/%02d/%04d", d.month, d.day, d.year)},
          {6.5, QString::number(amount, 'f', 2)}});
    ++count, total += amount, ++rowsOut;
    drawing += since(d0);
  });
  auto f0 = Clock::now();
  footer();
  plain.reset();
  const double finish = since(f0);
  drawing += finish;
  return seconds + finish;
}

// The delimited floor: the rows as comma-separated lines through one buffered stdio stream, texts quoted,
// the date as YYYYMMDD, the amount with two decimals, as the program's delimited files have them.
double csvFloor(sqlite3* db, const fs::path& file) {
  auto t0 = Clock::now();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) std::exit(1);
  std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
  selectRows(db, [&](sqlite3_stmt* st) {
    rt::Ymd d = rt::ymdFromJulian(sqlite3_column_int(st, 3));
    std::fprintf(out, "\"%s\",\"%s\",\"%s\",%04d%02d%02d,%.2f\r\n", columnText(st, 0), columnText(st, 1),
                 columnText(st, 2), d.year, d.month, d.day, sqlite3_column_double(st, 4));
  });
  std::fclose(out);
  return since(t0);
}

// The spreadsheet floor: libxlsxwriter in constant-memory mode, a bold heading row of the field names, then the texts, the date as
// a date cell and the amount as a number with two decimals.
double xlsxFloor(sqlite3* db, const fs::path& file) {
  auto t0 = Clock::now();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, "SALESMAKE");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "mm/dd/yyyy");
  lxw_format* money = workbook_add_format(book);
  format_set_num_format(money, "0.00");
  const char* headings[] = {"MAKE_NAME", "MODEL_NAME", "SALE_ID", "SALE_DATE", "AMOUNT"};
  for (lxw_col_t c = 0; c < 5; ++c) worksheet_write_string(sheet, 0, c, headings[c], bold);
  lxw_row_t row = 0;
  selectRows(db, [&](sqlite3_stmt* st) {
    ++row;
    for (lxw_col_t c = 0; c < 3; ++c) worksheet_write_string(sheet, row, c, columnText(st, static_cast<int>(c)), nullptr);
    rt::Ymd d = rt::ymdFromJulian(sqlite3_column_int(st, 3));
    lxw_datetime when{d.year, static_cast<uint8_t>(d.month), static_cast<uint8_t>(d.day), 0, 0, 0};
    worksheet_write_datetime(sheet, row, 3, &when, date);
    worksheet_write_number(sheet, row, 4, sqlite3_column_double(st, 4), money);
  });
  for (lxw_col_t c = 0; c < 5; ++c) worksheet_set_column(sheet, c, c, 14, nullptr);
  if (workbook_close(book) != LXW_NO_ERROR) std::exit(1);
  return since(t0);
}

// The stored request's output: its type, where it is sent and the file it names.
void setOutput(const fs::path& home, const std::string& type, const std::string& sendTo, const std::string& file) {
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  std::shared_ptr<rt::Table> t = rt::Table::open((home / "DBFS" / "VXREQMAS.DBF").string());
  const int name = t->fieldIndex("rq_name");
  for (uint32_t r = 1; r <= t->recordCount(); ++r) {
    std::string row(t->record(r), static_cast<size_t>(t->recordLength()));
    if (trimmed(t->get(row.data(), name).asString()) != "SALES BY MAKE") continue;
    t->put(row, t->fieldIndex("out_type"), rt::Value::text(type));
    t->put(row, t->fieldIndex("out_sendto"), rt::Value::text(sendTo));
    t->put(row, t->fieldIndex("out_file"), rt::Value::text(file));
    t->writeRecord(r, row);
    return;
  }
  std::fprintf(stderr, "no stored SALES BY MAKE\n");
  std::exit(1);
}

// A file's lines, for the check that a delimited file holds a line per row.
size_t lineCount(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// One run of the stored request in this process, its figures printed for the process that started it.
int childRun(const fs::path& home) {
  Stages stages;
  std::string log;
  auto t0 = Clock::now();
  const bool ok = runRequest(home, "SALES BY MAKE", stages, log);
  const double seconds = since(t0);
  if (!ok) {
    std::fprintf(stderr, "the request did not run:\n%s", log.c_str());
    return 1;
  }
  std::printf("%.6f %.6f %.6f %.1f %.1f\n", seconds, stages.engine - stages.layout, stages.output, stages.queryPeakMb,
              peakRssMb());
  return 0;
}

struct FileRun {
  double seconds = 0, query = 0, output = 0, queryPeakMb = 0, peakMb = 0;
};

// The request run to `type` by this program in a process of its own.
FileRun fileRun(const fs::path& home, const std::string& type, const std::string& file) {
  setOutput(home, type, "File...", file);
  const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --child '" + home.string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  FileRun run;
  if (!pipe || std::fscanf(pipe, "%lf %lf %lf %lf %lf", &run.seconds, &run.query, &run.output, &run.queryPeakMb, &run.peakMb) != 5 ||
      pclose(pipe) != 0) {
    std::fprintf(stderr, "the request to %s did not run\n", type.c_str());
    std::exit(1);
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  if (argc > 2 && std::string(argv[1]) == "--child") return childRun(argv[2]);
  std::string dir = (fs::temp_directory_path() / "kvbenchrequestXXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const fs::path home = fs::path(dir) / "home";
  fs::copy(std::string(KV_BINARY_DIR) + "/install", home, fs::copy_options::recursive);
  {
    rt::Runtime runtime;
    rt::RuntimeScope scope(runtime);
    writeSales(home / "SAMPLE", argc > 1 ? std::max(1, std::atoi(argv[1])) : kSales);
  }

  Stages stages;
  std::string log;
  auto t0 = Clock::now();
  const bool ok = runRequest(home, "SALES BY MAKE", stages, log);
  const double request = since(t0);
  const double peakMb = peakRssMb();
  const fs::path pdf = home / "OUTPUT" / "SALESMAKE.PDF";
  if (!ok || !fs::exists(pdf)) {
    std::fprintf(stderr, "the request did not run:\n%s", log.c_str());
    fs::remove_all(dir);
    return 1;
  }
  const auto pdfBytes = fs::file_size(pdf);

  const FileRun csv = fileRun(home, "ASCII-DELIMITED (Standard)", "SALESMAKE.CSV");
  const FileRun xlsx = fileRun(home, "Spreadsheet-Excel (XLS) -- File Only", "SALESMAKE.XLSX");
  const fs::path csvFile = home / "OUTPUT" / "SALESMAKE.CSV";
  const size_t csvLines = fs::exists(csvFile) ? lineCount(csvFile) : 0;

  size_t floorRows = 0;
  double floor = 0, drawing = 0, select = 0, csvFloorSeconds = 0, xlsxFloorSeconds = 0;
  {
    rt::Runtime runtime;
    rt::RuntimeScope scope(runtime);
    sqlite3* db = floorDatabase(home / "SAMPLE");
    floor = pdfFloor(db, fs::path(dir) / "floor.pdf", floorRows, drawing);
    select = selectRows(db, [](sqlite3_stmt* st) {
      for (int c = 0; c < 3; ++c) sqlite3_column_text(st, c);
      sqlite3_column_int(st, 3), sqlite3_column_double(st, 4);
    });
    csvFloorSeconds = csvFloor(db, fs::path(dir) / "floor.csv");
    xlsxFloorSeconds = xlsxFloor(db, fs::path(dir) / "floor.xlsx");
    sqlite3_close(db);
  }
  fs::remove_all(dir);
  if (csvLines < floorRows) {
    std::fprintf(stderr, "the delimited file holds %zu lines for %zu rows\n", csvLines, floorRows);
    return 1;
  }

  std::printf("rows=%zu pdf_bytes=%ju\n", floorRows, static_cast<uintmax_t>(pdfBytes));
  std::printf("request_seconds=%.3f\n", request);
  std::printf("query_seconds=%.3f\nlayout_seconds=%.3f\nrender_seconds=%.3f\n", stages.engine - stages.layout,
              stages.layout, stages.output);
  std::printf("render_cpu_seconds=%.3f\n", stages.outputCpu);
  std::printf("floor_seconds=%.3f\nrequest_vs_floor_ratio=%.3f\n", floor, request / floor);
  std::printf("render_floor_seconds=%.3f\nrender_vs_floor_ratio=%.3f\n", drawing, stages.output / drawing);
  std::printf("query_peak_rss_mb=%.1f\npeak_rss_mb=%.1f\n", stages.queryPeakMb, peakMb);
  std::printf("select_floor_seconds=%.3f\n", select);
  for (const auto& [name, run, floorSeconds] :
       {std::tuple{"csv", csv, csvFloorSeconds}, std::tuple{"xlsx", xlsx, xlsxFloorSeconds}}) {
    std::printf("%s_seconds=%.3f\n%s_query_seconds=%.3f\n%s_output_seconds=%.3f\n", name, run.seconds, name, run.query,
                name, run.output);
    std::printf("%s_floor_seconds=%.3f\n%s_write_floor_seconds=%.3f\n", name, floorSeconds, name,
                std::max(0.0, floorSeconds - select));
    std::printf("%s_vs_floor_ratio=%.3f\n%s_query_peak_rss_mb=%.1f\n%s_peak_rss_mb=%.1f\n", name, run.seconds / floorSeconds,
                name, run.queryPeakMb, name, run.peakMb);
  }
  return 0;
}
