#pragma once
// The join picture ("joinsimage" of vxlivedesign): the kind of one join between two tables, shown as a
// diagram and chosen with a box on each side: the left box keeps every row of the first table, the right
// box every row of the second. The Outer Join Options window makes it by name and talks to it through the
// slots, the JoinType property and the pictureShown() signal; ShowPicture is virtual, so a subclass may
// extend it too.

#include <QString>
#include <QWidget>
#include <string_view>

class QCheckBox;
class QLabel;

namespace editor {

// Where the parts stand in a picture of `width` x `height`: the picture inside `margin` on each side, the
// boxes at a quarter and two thirds of the width, the first name centred on the left box's left edge, the
// second from the middle plus 10 or centred on the right box's left edge, whichever is further right, and
// the hidden inner box 10 left of the centre. Boxes stand in the middle of the height, names at the bottom.
struct JoinPictureLayout {
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
  };
  Box image, left, right, inner, alias1, alias2;
};
JoinPictureLayout joinPictureLayout(int width, int height, int margin, int boxWidth, int boxHeight, int alias1Width,
                                    int alias2Width, int nameHeight);

// The diagram of a join kind (JoinKind::of the two boxes) in the installation's BMPS folder.
const char* joinPictureFile(std::string_view kind);

class joinsimage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString JoinType READ joinType)

 public:
  explicit joinsimage(QWidget* parent = nullptr);
  QString joinType() const { return JoinType; }

  QLabel* Image;
  QCheckBox *LeftJoin, *RightJoin, *Inner;
  QLabel *Alias1, *Alias2;
  QString JoinType = "INNER";

 public slots:
  void SetAlias1(const QString& name);
  void SetAlias2(const QString& name);
  // "INNER", "LEFT", "RIGHT" or "FULL" sets the boxes; any other word leaves them. The picture and
  // JoinType then follow the boxes.
  void SetJoinType(const QString& kind);
  // The picture and JoinType from the boxes; emits pictureShown() when it has run.
  virtual void ShowPicture();

 signals:
  void pictureShown();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();
  static constexpr int kMargin = 4;
};

}  // namespace editor
