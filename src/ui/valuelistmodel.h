#pragma once
// ValueListModel: a list model over a value source (shell/valuesource.h) that asks the source for its
// rows a page at a time, as the view that shows it scrolls (Qt's fetch-more), so that a list over a large
// table shows its first rows at once and reads the rest only when they are looked at.

#include <QAbstractListModel>
#include <memory>

#include "shell/valuesource.h"

namespace ui {

class ValueListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit ValueListModel(QObject* parent = nullptr);

  // Shows another source (nothing for an empty list); the rows the source has handed on are shown.
  void setSource(std::shared_ptr<shell::ValueSource> source);
  const std::shared_ptr<shell::ValueSource>& source() const noexcept { return source_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 private:
  std::shared_ptr<shell::ValueSource> source_;
  int shown_ = 0;  // the rows the views know of
};

}  // namespace ui
