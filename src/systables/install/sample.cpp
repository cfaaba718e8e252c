#include "systables/install/sample.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "runtime/value/date.h"
#include "systables/install/csv.h"

namespace systables::install {

uint64_t SeededRandom::next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int64_t SeededRandom::between(int64_t lo, int64_t hi) {
  uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
  return lo + static_cast<int64_t>(next() % span);
}

double SeededRandom::fraction(double lo, double hi) {
  return lo + (hi - lo) * static_cast<double>(next() >> 11) / static_cast<double>(1ULL << 53);
}

namespace {

using rt::Value;

std::string numbered(std::string_view prefix, int n, int digits) {
  std::string s = std::to_string(n);
  return std::string(prefix) +
         std::string(static_cast<size_t>(std::max(0, digits - static_cast<int>(s.size()))), '0') + s;
}

double round2(double v) {
  return std::round(v * 100.0) / 100.0;
}

// A name as the part of a mail address: lower case, without blanks or apostrophes.
std::string mailName(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::erase_if(s, [](char c) { return c == '\'' || c == ' '; });
  return s;
}

// Structures and tags of the sample tables, from tables.csv and tags.csv, in their order.
std::vector<TableData> sampleStructures(const std::filesystem::path& dir) {
  std::vector<TableData> out;
  CsvTable fields = CsvTable::read(dir / "tables.csv");
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& table = fields.at(i, "table");
    if (out.empty() || out.back().alias != table)
      out.push_back({"SAMPLE/" + table + ".DBF", table, {}, {}, {}});
    const std::string& type = fields.at(i, "type");
    if (type.size() != 1) throw std::runtime_error(fields.source() + ": bad type " + type);
    out.back().fields.push_back({FieldList::normalName(fields.at(i, "field")), type[0],
                                 std::stoi(fields.at(i, "width")), std::stoi(fields.at(i, "decimals"))});
  }
  CsvTable tags = CsvTable::read(dir / "tags.csv");
  for (size_t i = 0; i < tags.size(); ++i) {
    auto t = std::find_if(out.begin(), out.end(),
                          [&](const TableData& d) { return d.alias == tags.at(i, "table"); });
    if (t == out.end()) throw std::runtime_error(tags.source() + ": no table " + tags.at(i, "table"));
    t->tags.push_back({tags.at(i, "tag"), tags.at(i, "key"), "", TagPlain});
  }
  return out;
}

std::vector<std::string> column(const std::filesystem::path& file, std::string_view name) {
  CsvTable t = CsvTable::read(file);
  std::vector<std::string> out;
  for (size_t i = 0; i < t.size(); ++i) out.push_back(t.at(i, name));
  if (out.empty()) throw std::runtime_error(file.string() + ": no rows");
  return out;
}

template <class T>
const T& pick(SeededRandom& rnd, const std::vector<T>& v) {
  return v[static_cast<size_t>(rnd.between(0, static_cast<int64_t>(v.size()) - 1))];
}

}  // namespace

std::vector<TableData> makeSampleTables(const std::filesystem::path& dir, uint64_t seed,
                                        const SampleSizes& sizes) {
  std::vector<TableData> tables = sampleStructures(dir);
  auto table = [&](std::string_view alias) -> TableData& {
    for (TableData& t : tables)
      if (t.alias == alias) return t;
    throw std::runtime_error("tables.csv has no table " + std::string(alias));
  };
  SeededRandom rnd(seed);
  TableData &makes = table("MAKES"), &models = table("MODELS"), &sellers = table("SELLERS"),
            &buyers = table("BUYERS"), &cars = table("CARS"), &sales = table("SALES");
  appendCsvRows(makes, CsvTable::read(dir / "makes.csv"));
  appendCsvRows(models, CsvTable::read(dir / "models.csv"));

  std::vector<std::string> first = column(dir / "first_names.csv", "first_name");
  std::vector<std::string> last = column(dir / "last_names.csv", "last_name");
  std::vector<std::string> colours = column(dir / "colours.csv", "colour");
  std::vector<std::string> suffixes = column(dir / "sellers.csv", "suffix");
  CsvTable cities = CsvTable::read(dir / "cities.csv");
  CsvTable noteRows = CsvTable::read(dir / "notes.csv");
  std::map<std::string, std::vector<std::string>> notes;
  for (size_t i = 0; i < noteRows.size(); ++i)
    notes[noteRows.at(i, "subject")].push_back(noteRows.at(i, "note"));
  auto someNote = [&](const char* subject, int oneIn) {
    const std::vector<std::string>& pool = notes[subject];
    return pool.empty() || rnd.between(1, oneIn) != 1 ? std::string() : pick(rnd, pool);
  };
  const int32_t firstDay = rt::julianFromYmd(2021, 1, 1), lastDay = rt::julianFromYmd(2025, 12, 31);

  // Every seller's name is its own, so that a list by name has a line per seller: a name already given
  // takes the next suffix (a dealer) or the next last name (a private seller) that makes it new.
  std::set<std::string> sellerNames;
  auto uniqueName = [&](const std::string& lead, const std::string& drawn, const std::vector<std::string>& tails) {
    const size_t from = static_cast<size_t>(std::find(tails.begin(), tails.end(), drawn) - tails.begin());
    for (size_t k = 0; k < tails.size(); ++k) {
      std::string name = lead + " " + tails[(from + k) % tails.size()];
      if (sellerNames.insert(name).second) return name;
    }
    throw std::runtime_error("too few names for the sample sellers");
  };
  for (int i = 1; i <= sizes.sellers; ++i) {
    Row& r = sellers.addRow();
    size_t city = static_cast<size_t>(rnd.between(0, static_cast<int64_t>(cities.size()) - 1));
    bool dealer = i % 3 != 0;
    sellers.set(r, "seller_id", Value::text(numbered("SE", i, 4)));
    std::string name;
    if (dealer) {
      name = uniqueName(cities.at(city, "city"), pick(rnd, suffixes), suffixes);
    } else {
      const std::string& f = pick(rnd, first);
      name = uniqueName(f, pick(rnd, last), last);
    }
    sellers.set(r, "name", Value::text(name));
    sellers.set(r, "kind", Value::text(dealer ? "Dealer" : "Private"));
    sellers.set(r, "city", Value::text(cities.at(city, "city")));
    sellers.set(r, "phone",
                Value::text("01632 " + numbered("", static_cast<int>(rnd.between(0, 999999)), 6)));
    sellers.set(r, "since",
                Value::date(static_cast<int32_t>(rnd.between(rt::julianFromYmd(2010, 1, 1), firstDay))));
    sellers.set(r, "notes", Value::memo(someNote("seller", 3)));
  }

  for (int i = 1; i <= sizes.buyers; ++i) {
    Row& r = buyers.addRow();
    size_t city = static_cast<size_t>(rnd.between(0, static_cast<int64_t>(cities.size()) - 1));
    const std::string &f = pick(rnd, first), &l = pick(rnd, last);
    buyers.set(r, "buyer_id", Value::text(numbered("B", i, 5)));
    buyers.set(r, "first_name", Value::text(f));
    buyers.set(r, "last_name", Value::text(l));
    buyers.set(r, "city", Value::text(cities.at(city, "city")));
    buyers.set(r, "region", Value::text(cities.at(city, "region")));
    buyers.set(r, "email", Value::text(mailName(f) + "." + mailName(l) + std::to_string(i) + "@example.com"));
    // Buyers and sellers were known before the first sale.
    buyers.set(r, "since",
               Value::date(static_cast<int32_t>(rnd.between(rt::julianFromYmd(2015, 1, 1), firstDay - 1))));
    buyers.set(r, "notes", Value::memo(someNote("buyer", 6)));
  }

  struct SaleDraft {
    int32_t day;
    std::string car;
    double asking;
  };
  std::vector<SaleDraft> drafts;
  for (int i = 1; i <= sizes.cars; ++i) {
    Row& r = cars.addRow();
    const Row& model = pick(rnd, models.rows);
    int32_t listed = static_cast<int32_t>(rnd.between(firstDay, lastDay - 130));
    int listedYear = rt::ymdFromJulian(listed).year;
    int year = static_cast<int>(rnd.between(listedYear - 12, listedYear));
    int age = listedYear - year;
    double list = models.get(model, "list_price").asNumber();
    double asking = std::round(list * std::pow(0.86, age) * rnd.fraction(0.9, 1.08) / 50.0) * 50.0;
    bool sold = i % sizes.unsoldEvery != 0;
    std::string id = numbered("CA", i, 5);
    cars.set(r, "car_id", Value::text(id));
    cars.set(r, "model_id", models.get(model, "model_id"));
    cars.set(r, "seller_id", sellers.get(pick(rnd, sellers.rows), "seller_id"));
    cars.set(r, "year", Value::number(year));
    cars.set(r, "mileage",
             Value::number(static_cast<double>((age + 1) * rnd.between(3000, 14000) / 10 * 10)));
    cars.set(r, "colour", Value::text(pick(rnd, colours)));
    cars.set(r, "asking", Value::number(asking));
    cars.set(r, "listed", Value::date(listed));
    cars.set(r, "sold", Value::logical(sold));
    cars.set(r, "notes", Value::memo(someNote("car", 4)));
    if (sold) drafts.push_back({static_cast<int32_t>(listed + rnd.between(2, 120)), id, asking});
  }

  // Sales are numbered in date order, as the broker books them.
  std::stable_sort(drafts.begin(), drafts.end(),
                   [](const SaleDraft& a, const SaleDraft& b) { return a.day < b.day; });
  static const std::vector<std::string> payments = {"Finance",  "Finance",  "Card",
                                                    "Transfer", "Transfer", "Cash"};
  int n = 0;
  for (const SaleDraft& d : drafts) {
    Row& r = sales.addRow();
    double amount = std::round(d.asking * rnd.fraction(0.92, 1.02) / 10.0) * 10.0;
    sales.set(r, "sale_id", Value::text(numbered("SA", ++n, 5)));
    sales.set(r, "car_id", Value::text(d.car));
    sales.set(r, "buyer_id", buyers.get(pick(rnd, buyers.rows), "buyer_id"));
    sales.set(r, "sale_date", Value::date(d.day));
    sales.set(r, "amount", Value::number(amount));
    sales.set(r, "commission", Value::number(round2(amount * 0.03)));
    sales.set(r, "payment", Value::text(pick(rnd, payments)));
    sales.set(r, "notes", Value::memo(someNote("sale", 5)));
  }
  return tables;
}

}  // namespace systables::install
