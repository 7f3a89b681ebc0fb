// Emoticons and their schemes: small pictures standing for texts such as ":-)".
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace kestrum {

struct TEmoticon {
  QStringList texts;  // the texts it stands for; the default (inserted from the menu) first
  QImage picture;     // null when the scheme's picture was missing or unreadable
  QString sound;      // full path of a wave file played when it is shown, or empty

  QString DefaultText() const { return texts.isEmpty() ? QString() : texts.front(); }
};

class TEmoticonScheme {
 public:
  QString name;
  QString version;
  QString description;
  QStringList authors;
  QString creation;
  QString folder;  // where its files are
  std::vector<TEmoticon> emoticons;

  int Count() const { return static_cast<int>(emoticons.size()); }
  // Throws kapi::ListIndexError outside 0..Count()-1.
  const TEmoticon& Emoticon(int index) const;
};

}  // namespace kestrum
