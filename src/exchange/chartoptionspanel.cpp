#include "exchange/chartoptionspanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "ui/choosecolor.h"

namespace exchange {

namespace {

void fill(QComboBox* box, const std::vector<model::ChartChoice>& list) {
  box->clear();
  for (const model::ChartChoice& c : list) box->addItem(QString::fromUtf8(c.name), c.value);
}

int valueOf(const QComboBox* box, int fallback) {
  return box->currentIndex() >= 0 ? box->currentData().toInt() : fallback;
}

void choose(QComboBox* box, int value) {
  const int at = box->findData(value);
  if (at >= 0) box->setCurrentIndex(at);
}

}  // namespace

cntchartoptions::cntchartoptions(QWidget* parent) : QWidget(parent) {
  setObjectName("cntchartoptions");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto label = [this](const char* text) { return new QLabel(tr(text), this); };
  type_ = new QComboBox(this);
  type_->setObjectName("cboChartType");
  legend_ = new QComboBox(this);
  legend_->setObjectName("cboLegend");
  style_ = new QComboBox(this);
  style_->setObjectName("cboColorType");
  swatch_ = new QPushButton(this);
  swatch_->setObjectName("cmdStartColor");
  swatch_->setFixedSize(40, 20);
  categoryTitle_ = new QLineEdit(this);
  categoryTitle_->setObjectName("txtCategoryTitle");
  valueTitle_ = new QLineEdit(this);
  valueTitle_->setObjectName("txtValueTitle");
  subTitle_ = new QLineEdit(this);
  subTitle_->setObjectName("txtSubTitle");
  tips_ = new QCheckBox(tr("Show Tips"), this);
  values_ = new QCheckBox(tr("Show values in graph"), this);
  legendShown_ = new QCheckBox(tr("Show legend in graph"), this);
  depth_ = new QCheckBox(tr("3-D"), this);

  grid->addWidget(label("Chart Type"), 0, 0);
  grid->addWidget(type_, 0, 1);
  grid->addWidget(label("Legend Position"), 1, 0);
  grid->addWidget(legend_, 1, 1);
  grid->addWidget(label("Color Style"), 2, 0);
  grid->addWidget(style_, 2, 1);
  grid->addWidget(label("Start Color"), 3, 0);
  grid->addWidget(swatch_, 3, 1, Qt::AlignLeft);
  grid->addWidget(label("Category axis title"), 0, 2);
  grid->addWidget(categoryTitle_, 0, 3);
  grid->addWidget(label("Value axis title"), 1, 2);
  grid->addWidget(valueTitle_, 1, 3);
  grid->addWidget(label("Sub Title"), 2, 2);
  grid->addWidget(subTitle_, 2, 3);
  auto* flags = new QGridLayout;
  flags->addWidget(tips_, 0, 0);
  flags->addWidget(values_, 0, 1);
  flags->addWidget(legendShown_, 1, 0);
  flags->addWidget(depth_, 1, 1);
  grid->addLayout(flags, 3, 2, 1, 2);

  connect(swatch_, &QPushButton::clicked, this, [this] {
    const std::optional<int> chosen = ui::chooseColor(this, static_cast<int>(colour_));
    if (!chosen) return;
    colour_ = *chosen;
    paintSwatch();
  });
  paintSwatch();
}

void cntchartoptions::PopulateChartOptions() {
  fill(type_, model::chartTypeChoices());
  fill(legend_, model::legendChoices());
  fill(style_, model::colorStyleChoices());
}

model::ChartOptions cntchartoptions::options() const {
  model::ChartOptions o;
  o.chartType = valueOf(type_, 0);
  o.legendPosition = valueOf(legend_, 0);
  o.colorType = valueOf(style_, 0);
  o.categoryTitle = categoryTitle_->text().toStdString();
  o.valueTitle = valueTitle_->text().toStdString();
  o.subTitle = subTitle_->text().toStdString();
  o.showTips = tips_->isChecked();
  o.showValues = values_->isChecked();
  o.showLegend = legendShown_->isChecked();
  o.showIn3D = depth_->isChecked();
  o.startColor = colour_;
  return o;
}

void cntchartoptions::showOptions(const model::ChartOptions& o) {
  choose(type_, o.chartType);
  choose(legend_, o.legendPosition);
  choose(style_, o.colorType);
  categoryTitle_->setText(QString::fromStdString(o.categoryTitle));
  valueTitle_->setText(QString::fromStdString(o.valueTitle));
  subTitle_->setText(QString::fromStdString(o.subTitle));
  tips_->setChecked(o.showTips);
  values_->setChecked(o.showValues);
  legendShown_->setChecked(o.showLegend);
  depth_->setChecked(o.showIn3D);
  colour_ = o.startColor;
  paintSwatch();
}

std::string cntchartoptions::GetOptions() const { return model::chartOptionsText(options()); }

void cntchartoptions::FillValues(std::string_view code) { showOptions(model::chartOptionsFromCode(code)); }

void cntchartoptions::paintSwatch() {
  swatch_->setStyleSheet(QString("background-color: rgb(%1, %2, %3);")
                             .arg(colour_ & 0xFF)
                             .arg((colour_ >> 8) & 0xFF)
                             .arg((colour_ >> 16) & 0xFF));
}

}  // namespace exchange
