// The paged list model in a list view offscreen: a view shows the first pages of a long list, and
// scrolling to its end reads the rest.

#include "ui/valuelistmodel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListView>

#include "uitest.h"

namespace ui {
namespace {

TEST(ValueListModel, AViewReadsOnlyThePagesItShowsUntilItIsScrolledToTheEnd) {
  testing::offscreenApp();
  std::vector<rt::Value> values;
  for (int i = 0; i < 100000; ++i) values.push_back(rt::Value::text("Value " + std::to_string(i)));
  auto source = shell::ValueSource::ofValues(std::move(values));
  ValueListModel model;
  model.setSource(source);
  QListView view;
  view.setUniformItemSizes(true);
  view.resize(200, 200);
  view.setModel(&model);
  view.show();
  QCoreApplication::processEvents();
  EXPECT_GT(model.rowCount(), 0);
  EXPECT_LE(source->count(), 2 * shell::ValueSource::kPageRows);
  EXPECT_EQ(model.data(model.index(0)).toString(), "Value 0");
  int turns = 0;
  while (model.canFetchMore({}) && turns++ < 2000) {
    view.scrollToBottom();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(model.rowCount(), 100000);
  EXPECT_EQ(model.data(model.index(99999)).toString(), "Value 99999");
  // Another source starts again from its own rows.
  model.setSource(shell::ValueSource::ofValues({rt::Value::text("only")}));
  EXPECT_EQ(model.rowCount(), 0);
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace ui
