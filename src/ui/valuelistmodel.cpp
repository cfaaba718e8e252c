/*
 * Serves a paged value source to Qt's views. The row count told to the views is kept apart from
 * the source's own count and changes only inside a reset or an insert, as Qt requires.
 */
#include "ui/valuelistmodel.h"

namespace ui {

ValueListModel::ValueListModel(QObject* parent) : QAbstractListModel(parent) {}

void ValueListModel::setSource(std::shared_ptr<shell::ValueSource> source) {
  beginResetModel();
  source_ = std::move(source);
  shown_ = source_ ? static_cast<int>(source_->count()) : 0;
  endResetModel();
}

int ValueListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant ValueListModel::data(const QModelIndex& index, int role) const {
  if (!source_ || !index.isValid() || index.row() >= shown_) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return QString::fromStdString(source_->text(static_cast<size_t>(index.row())));
  return {};
}

bool ValueListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && source_ &&
         (static_cast<size_t>(shown_) < source_->count() || source_->canFetchMore());
}

void ValueListModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || !source_) return;
  // Rows the source already holds are shown before it is asked for more. With 50 shown and 50 held
  // it is asked; if it then holds 80, rows 50 to 79 are inserted.
  if (static_cast<size_t>(shown_) >= source_->count()) source_->fetchMore();
  const int now = static_cast<int>(source_->count());
  // An insert of no rows would be an invalid range for beginInsertRows.
  if (now <= shown_) return;
  beginInsertRows({}, shown_, now - 1);
  shown_ = now;
  endInsertRows();
}

}  // namespace ui
