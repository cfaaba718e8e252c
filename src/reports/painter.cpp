// QPainter drawing of the display list, the Qt font metrics, and the PDF and PNG writers.

#include "reports/painter.h"

#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "reports/engine.h"
#include "reports/pdflinks.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"

namespace rpt {

namespace {

QFont qfont(const FontSpec& f, bool character) {
  QFont font(QString::fromStdString(character ? std::string("Courier") : f.face));
  if (character) font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(character ? 10 : std::max(1.0, f.size));
  font.setBold(f.bold), font.setItalic(f.italic), font.setUnderline(f.underline), font.setStrikeOut(f.strikeout);
  return font;
}

// Metrics at 1200 dots per inch, the resolution the PDF writer draws at, so that what the engine measures
// is what the page shows.
class QtMetrics : public Metrics {
 public:
  QtMetrics() : device_(1, 1, QImage::Format_RGB32) {
    device_.setDotsPerMeterX(static_cast<int>(1200 / 0.0254));
    device_.setDotsPerMeterY(static_cast<int>(1200 / 0.0254));
  }
  double textWidth(const std::string& text, const FontSpec& font) override {
    if (!QGuiApplication::instance()) return approximateMetrics().textWidth(text, font);
    return QFontMetricsF(qfont(font, false), &device_).horizontalAdvance(QString::fromStdString(text)) * 10000.0 / 1200.0;
  }
  double lineHeight(const FontSpec& font) override {
    if (!QGuiApplication::instance()) return approximateMetrics().lineHeight(font);
    // A run asks again and again for the few fonts of its layout: the heights are kept by face, size and
    // weight and slant (lines and strokes do not change the height).
    auto same = [&](const FontSpec& f) { return f.size == font.size && f.bold == font.bold && f.italic == font.italic && f.face == font.face; };
    for (const auto& [f, h] : heights_)
      if (same(f)) return h;
    heights_.emplace_back(font, QFontMetricsF(qfont(font, false), &device_).height() * 10000.0 / 1200.0);
    return heights_.back().second;
  }

 private:
  QImage device_;
  std::vector<std::pair<FontSpec, double>> heights_;
};

struct InstallMetrics {
  InstallMetrics() {
    static QtMetrics m;
    setDefaultMetrics(&m);
  }
} installMetrics;

Qt::PenStyle penStyle(int pattern) {
  switch (pattern) {
    case 0: return Qt::NoPen;
    case 1: return Qt::DotLine;
    case 2: return Qt::DashLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

QColor qcolor(const Color& c) { return QColor(c.r, c.g, c.b); }

}  // namespace

// ---- texts laid out once ----

// Per font, the layouts of its texts. A text is kept from its second drawing on, so that texts that never
// repeat (record numbers, keys) cost what drawText costs and nothing is kept of them but a hash; the
// layouts and the hashes are dropped whole when they grow past a bound.
struct TextLayouts::Store {
  static constexpr size_t kMaxTexts = 20000, kMaxSeen = 200000;
  struct Laid {
    std::unique_ptr<QTextLayout> layout;  // null: a text this store leaves to QPainter::drawText
  };
  struct Hash {
    size_t operator()(const QString& s) const { return qHash(s); }
  };
  using Texts = std::unordered_map<QString, Laid, Hash>;
  struct Font {
    QFont font;
    Qt::LayoutDirection direction;
    Texts texts;
  };
  std::vector<std::unique_ptr<Font>> fonts;
  std::unordered_set<size_t> seen;  // texts drawn once, by the hash of their font, direction and text
  size_t count = 0;
  size_t lastFont = 0;

  Texts& textsOf(const QFont& font, Qt::LayoutDirection direction) {
    auto is = [&](size_t i) { return fonts[i]->direction == direction && fonts[i]->font == font; };
    if (lastFont < fonts.size() && is(lastFont)) return fonts[lastFont]->texts;
    for (size_t i = 0; i < fonts.size(); ++i)
      if (is(i)) return fonts[lastFont = i]->texts;
    fonts.push_back(std::make_unique<Font>(Font{font, direction, {}}));
    lastFont = fonts.size() - 1;
    return fonts.back()->texts;
  }
};

TextLayouts::TextLayouts() : store_(std::make_unique<Store>()) {}
TextLayouts::~TextLayouts() = default;

void TextLayouts::draw(QPainter& painter, const QRectF& r, int flags, const QString& text) {
  const QFont& font = painter.font();
  const Qt::LayoutDirection direction = painter.layoutDirection();
  // Decorations are drawn by QPainter after the whole line, and a right-to-left line is aligned without its
  // blanks: those stay with drawText, as does an empty text (which draws nothing).
  if (text.isEmpty() || font.underline() || font.strikeOut() || font.overline() || direction == Qt::RightToLeft ||
      (direction == Qt::LayoutDirectionAuto && text.isRightToLeft()))
    return painter.drawText(r, flags, text);
  if (store_->count >= Store::kMaxTexts) store_->fonts.clear(), store_->count = 0;
  auto& texts = store_->textsOf(font, direction);
  auto found = texts.find(text);
  if (found == texts.end()) {
    if (store_->seen.size() >= Store::kMaxSeen) store_->seen.clear();
    if (store_->seen.insert(qHashMulti(0, store_->lastFont, text)).second) return painter.drawText(r, flags, text);
    Store::Laid laid;
    // As QPainter lays out one line: returns and tabs become blanks, left-aligned in the painter's
    // direction, on a line wide enough never to wrap. A text of several lines (a line or paragraph
    // separator) or of several length variants is left to drawText.
    QString line = text;
    for (QChar& c : line)
      if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    if (!line.contains(QChar(0x9c))) {
      auto layout = std::make_unique<QTextLayout>(line, font);
      QTextOption option;
      option.setTextDirection(direction);
      option.setAlignment(Qt::AlignLeft);
      layout->setTextOption(option);
      layout->setCacheEnabled(true);
      layout->beginLayout();
      for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
        l.setLineWidth(0x01000000);
        l.setPosition(QPointF(0, 0));
      }
      layout->endLayout();
      if (layout->lineCount() == 1) laid.layout = std::move(layout);
    }
    found = texts.emplace(text, std::move(laid)).first;
    ++store_->count;
  }
  if (!found->second.layout) return painter.drawText(r, flags, text);
  QTextLine line = found->second.layout->lineAt(0);
  // Where the line goes: the bounds decide whether it is cut at the frame, its advance where it starts.
  const qreal width = line.naturalTextWidth(), advance = line.horizontalAdvance();
  qreal boundsX = 0, x = 0;
  const bool roundable = painter.transform().type() <= QTransform::TxScale && painter.transform().m11() != 0;
  if (flags & Qt::AlignRight) {
    boundsX = r.width() - width;
    x = r.width() - advance;
  } else if (flags & Qt::AlignHCenter) {
    boundsX = (r.width() - width) / 2;
    if (roundable) boundsX = qRound(boundsX * painter.transform().m11()) / painter.transform().m11();
    x = (r.width() - advance) / 2;
  }
  const bool clip = !(flags & Qt::TextDontClip) && !r.contains(QRectF(r.x() + boundsX, r.y(), width, line.height()));
  if (clip) {
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
  }
  line.draw(&painter, QPointF(r.x() + x, r.y()));
  if (clip) painter.restore();
}

void ensureGui() {
  if (QCoreApplication::instance()) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      throw rt::Error::withMessage(rt::err::NotAvailable, "Reports need a graphical application object.");
    return;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "kelvane";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the rest of the program
}

double pageWidthInch(const Document& doc) {
  return doc.character ? doc.pageWidth * kCharColumnInch : doc.pageWidth / 10000.0;
}
double pageHeightInch(const Document& doc) {
  return doc.character ? doc.pageHeight * kCharRowInch : doc.pageHeight / 10000.0;
}

void paintPage(QPainter& painter, const Document& doc, const Page& page, double dpi, TextLayouts* layouts) {
  double sx = doc.character ? kCharColumnInch * dpi : dpi / 10000.0;
  double sy = doc.character ? kCharRowInch * dpi : dpi / 10000.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // Consecutive texts mostly share a font: it is made again only when it changes.
  const FontSpec* lastFont = nullptr;
  QFont font;
  double lineHeight = 0;
  auto sameFont = [](const FontSpec& a, const FontSpec& b) {
    return a.face == b.face && a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikeout == b.strikeout;
  };
  for (const auto& it : page.items) {
    QRectF r(it.x * sx, it.y * sy, it.w * sx, it.h * sy);
    switch (it.kind) {
      case Item::Kind::Text: {
        if (!lastFont || !sameFont(*lastFont, it.font)) {
          font = qfont(it.font, doc.character);
          painter.setFont(font);
          lastFont = &it.font;
          lineHeight = 0;
        }
        painter.setPen(qcolor(it.pen));
        int align = (it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft) |
                    Qt::AlignTop;
        // A text object is as wide as its text measured on the screen; the metrics of a printer or a PDF can
        // make it a little wider, so it is drawn whole. Fields stay cut at their width.
        if (it.value.isUndefined()) align |= Qt::TextDontClip;
        auto drawLine = [&](const QRectF& at, const QString& text) {
          if (layouts)
            layouts->draw(painter, at, align | Qt::TextSingleLine, text);
          else
            painter.drawText(at, align | Qt::TextSingleLine, text);
        };
        if (it.text.find('\n') == std::string::npos) {
          drawLine(QRectF(r.x(), r.y(), std::max(r.width(), 1.0), std::max(r.height(), 1.0)), QString::fromStdString(it.text));
          break;
        }
        QStringList lines = QString::fromStdString(it.text).split('\n');
        if (lineHeight == 0) lineHeight = doc.character ? sy : QFontMetricsF(font, painter.device()).height();
        for (int i = 0; i < lines.size(); ++i) {
          QRectF lr(r.x(), r.y() + i * lineHeight, std::max(r.width(), 1.0), lineHeight);
          drawLine(lr, lines[i]);
        }
        break;
      }
      case Item::Kind::Line: {
        QPen pen(qcolor(it.pen), std::max(0.0, it.penWidth) * dpi / 72.0, penStyle(it.penPattern));
        painter.setPen(pen);
        if (r.width() >= r.height())
          painter.drawLine(QPointF(r.left(), r.top() + r.height() / 2), QPointF(r.right(), r.top() + r.height() / 2));
        else
          painter.drawLine(QPointF(r.left() + r.width() / 2, r.top()), QPointF(r.left() + r.width() / 2, r.bottom()));
        break;
      }
      case Item::Kind::Box: {
        QPen pen(qcolor(it.pen), std::max(0.0, it.penWidth) * dpi / 72.0, it.penWidth > 0 ? penStyle(it.penPattern) : Qt::NoPen);
        painter.setPen(pen);
        painter.setBrush(it.filled ? QBrush(qcolor(it.fill)) : Qt::NoBrush);
        painter.drawRect(r);
        painter.setBrush(Qt::NoBrush);
        break;
      }
      case Item::Kind::Picture: {
        QImage img;
        if (!it.imageBytes.empty())
          img.loadFromData(reinterpret_cast<const uchar*>(it.imageBytes.data()), static_cast<int>(it.imageBytes.size()));
        else
          img.load(QString::fromStdString(it.imageFile));
        if (img.isNull()) break;
        if (it.fit == 2) {
          painter.drawImage(r, img);
        } else if (it.fit == 1) {
          QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
          painter.drawImage(QRectF(r.topLeft(), s), img);
        } else {
          // Clipped: the picture at its own size (96 per inch), cut at the frame.
          QSizeF natural(img.width() * dpi / 96.0, img.height() * dpi / 96.0);
          painter.save();
          painter.setClipRect(r);
          painter.drawImage(QRectF(r.topLeft(), natural), img);
          painter.restore();
        }
        break;
      }
      case Item::Kind::Link:
        break;
    }
  }
  painter.restore();
}

QImage pageImage(const Document& doc, size_t page, double dpi) {
  ensureGui();
  QImage img(static_cast<int>(pageWidthInch(doc) * dpi + 0.5), static_cast<int>(pageHeightInch(doc) * dpi + 0.5),
             QImage::Format_RGB32);
  img.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
  img.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
  img.fill(Qt::white);
  if (page < doc.pages.size()) {
    QPainter p(&img);
    paintPage(p, doc, doc.pages[page], dpi);
  }
  return img;
}

// What a PDF being written holds between its pages: the file, the writer and its painter, and the
// document's settings with every page's link areas and anchors (and nothing else of the page).
struct PdfStream::Open {
  explicit Open(const std::string& path) : file(path) {}
  rt::BesideFile file;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  Document links;
  bool anyLink = false;
  TextLayouts texts;
};

PdfStream::PdfStream(std::string path) : path_(std::move(path)) {}

PdfStream::~PdfStream() {
  if (open_ && open_->painter.isActive()) open_->painter.end();
}

// Errors while writing become "the file cannot be written" errors naming the file.
template <typename F>
static void asFileError(const std::string& path, F&& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    if (e.number() == rt::err::InvalidPath) throw;
    throw rt::Error(rt::err::InvalidPath, path);
  }
}

void PdfStream::begin(const Document& settings) {
  ensureGui();
  asFileError(path_, [&] {
    open_ = std::make_unique<Open>(path_);
    static_cast<PageSettings&>(open_->links) = settings;
    if (!title_.empty()) open_->links.title = title_;
    open_->writer = std::make_unique<QPdfWriter>(QString::fromStdString(open_->file.path()));
    QPdfWriter& writer = *open_->writer;
    writer.setResolution(1200);
    writer.setCreator("Kelvane!");
    writer.setTitle(QString::fromStdString(open_->links.title));
    writer.setPageSize(QPageSize(QSizeF(pageWidthInch(settings), pageHeightInch(settings)), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!open_->painter.begin(&writer)) throw rt::Error(rt::err::InvalidPath, path_);
  });
}

void PdfStream::add(const Page& page) {
  if (!open_) throw rt::Error(rt::err::InvalidPath, path_);
  Open& o = *open_;
  if (!o.links.pages.empty()) o.writer->newPage();
  paintPage(o.painter, o.links, page, 1200, &o.texts);
  Page kept;
  kept.number = page.number;
  for (const auto& it : page.items)
    if (!it.href.empty() || !it.anchor.empty()) kept.items.push_back(it), o.anyLink = o.anyLink || !it.href.empty();
  o.links.pages.push_back(std::move(kept));
}

void PdfStream::end(const Document& finished) {
  if (!open_) throw rt::Error(rt::err::InvalidPath, path_);
  asFileError(path_, [&] {
    Open& o = *open_;
    o.painter.end();
    o.writer.reset();
    o.links.outline = finished.outline;
    try {
      if (o.anyLink || !o.links.outline.empty()) addPdfLinks(o.links, o.file.path());
    } catch (const std::exception& e) {
      throw rt::Error::withMessage(rt::err::InvalidPath, std::string("The PDF links could not be written: ") + e.what());
    }
    o.file.commit();
  });
  open_.reset();
}

void writePdf(const Document& doc, const std::string& path) {
  PdfStream out(path);
  out.begin(doc);
  for (const auto& p : doc.pages) out.add(p);
  out.end(doc);
}

std::vector<std::string> writePng(const Document& doc, const std::string& folder, double dpi) {
  std::vector<std::string> out;
  std::filesystem::create_directories(folder);
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    std::string file = (std::filesystem::path(folder) / ("page-" + std::to_string(i + 1) + ".png")).string();
    rt::BesideFile picture(file);
    if (!pageImage(doc, i, dpi).save(QString::fromStdString(picture.path()), "PNG"))
      throw rt::Error(rt::err::InvalidPath, file);
    picture.commit();
    out.push_back(file);
  }
  return out;
}

}  // namespace rpt
