/*
 * Builds the modal window of the too-wide question around a shared TooWideForm and turns its
 * button clicks into that object's answer. The constructor lays out the texts, the choices and the
 * explanations, then starts the time-out if there is one. The time-out and Esc both end in a click
 * on a button, so they reach the logic through the same handlers as the user's own choice.
 * vxtoowid() reads the answer once showModal returns, so a handler has to set it before it closes
 * the window.
 */
#include "layout/vxtoowidform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace layout {

namespace {

QLabel* iconLabel(QWidget* parent, QStyle::StandardPixmap which) {
  auto* label = new QLabel(parent);
  label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
  label->setAlignment(Qt::AlignTop);
  return label;
}

QLabel* textLabel(QWidget* parent, const std::string& text) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setWordWrap(true);
  label->setMinimumWidth(360);
  return label;
}

}  // namespace

vxtoowidform::vxtoowidform(std::shared_ptr<TooWideForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setWindowTitle(QString::fromStdString(logic_->caption()));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setModal(true);
  auto* body = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  top->addWidget(iconLabel(this, QStyle::SP_MessageBoxWarning));
  auto* texts = new QVBoxLayout;
  texts->addWidget(textLabel(this, logic_->title()));
  texts->addWidget(textLabel(this, logic_->options()));
  top->addLayout(texts, 1);
  body->addLayout(top);

  auto* choices = new QHBoxLayout;
  fit_ = new QPushButton(tr("Fit to Page"), this);
  run_ = new QPushButton(tr("Run As Is"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  run_->setDefault(true);
  choices->addStretch();
  for (QPushButton* b : {fit_, run_, cancel_}) choices->addWidget(b);
  choices->addStretch();
  body->addLayout(choices);
  connect(fit_, &QPushButton::clicked, this, [this] {
    logic_->fit();
    accept();
  });
  connect(run_, &QPushButton::clicked, this, [this] {
    logic_->run();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    logic_->cancel();
    // The base class is named because a plain reject() would run the override below, which clicks
    // this button again without end.
    QDialog::reject();
  });

  auto* help = new QHBoxLayout;
  help->addWidget(iconLabel(this, QStyle::SP_MessageBoxQuestion));
  auto* helpColumn = new QVBoxLayout;
  helpColumn->addWidget(textLabel(this, logic_->techniques()));
  auto* explain = new QHBoxLayout;
  explainFit_ = new QPushButton(tr("Fit to Page"), this);
  explainMaster_ = new QPushButton(tr("Master Detail Layout"), this);
  explainOther_ = new QPushButton(tr("Other Suggestions"), this);
  for (QPushButton* b : {explainFit_, explainMaster_, explainOther_}) {
    // Enter on a focused explanation button then still goes to the default, "Run As Is".
    b->setAutoDefault(false);
    explain->addWidget(b);
  }
  helpColumn->addLayout(explain);
  help->addLayout(helpColumn, 1);
  body->addLayout(help);
  connect(explainFit_, &QPushButton::clicked, this, [this] { logic_->explainFit(); });
  connect(explainMaster_, &QPushButton::clicked, this, [this] { logic_->explainMasterDetail(); });
  connect(explainOther_, &QPushButton::clicked, this, [this] { logic_->explainOther(); });

  // With 0 seconds no timer is made, timer() stays null and the window waits for the user.
  if (logic_->timeoutSeconds() > 0) {
    timer_ = new ui::vxtimer(this);
    timer_->setInterval(logic_->timeoutSeconds() * 1000);
    connect(timer_, &ui::vxtimer::timer, this, [this] {
      // Stopped first, so that it cannot fire again while the click is handled.
      timer_->setEnabled(false);
      run_->click();
    });
    timer_->setEnabled(true);
  }
  adjustSize();
}

// QDialog also comes here when the window is closed by its frame.
void vxtoowidform::reject() { cancel_->click(); }

namespace {
const shell::ClassRegistrar registrar("vxtoowid", "vxforms", ui::dialogFactory<vxtoowidform, TooWideForm>());
}  // namespace

}  // namespace layout
