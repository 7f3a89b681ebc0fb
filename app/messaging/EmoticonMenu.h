// The emoticon drop-down of the compose and chat windows: one button per emoticon of the
// scheme, showing its picture, a new column every 10 pictures. Built afresh for each opening.
#pragma once

#include <QMenu>

namespace kestrum {

class TEmoticonScheme;

class EmoticonMenu : public QMenu {
  Q_OBJECT

 public:
  static constexpr int kPicturesPerColumn = 10;

  explicit EmoticonMenu(QWidget* parent = nullptr);
  // Replaces the entries with the scheme's emoticons.
  void Fill(const TEmoticonScheme& scheme);

 signals:
  // The emoticon's index in the scheme.
  void emoticonChosen(int index);
};

}  // namespace kestrum
