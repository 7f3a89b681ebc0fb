// What the compose and chat windows share around their entry: the keys that send (Ctrl+Enter
// always, Enter alone when the setting says so; one press sends once, held keys repeat nothing),
// the formatting tool bar (face, size, bold, italic, underline, colour, ROT13), the emoticon
// button with its drop-down, and the look of the security button.
#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QString>

#include "core/Settings.h"

class QComboBox;
class QFont;
class QFontComboBox;
class QTextCharFormat;
class QToolButton;

namespace kestrum {

class EmoticonMenu;
class TEmoticonScheme;
class TExRichEdit;

// Letters A-Z and a-z turned by 13 places; everything else kept.
QString Rot13(const QString& text);

// A font setting as a font (10 pt when it names no size); its colour is not part of a font.
QFont FontOf(const TFontSetting& setting);

struct MessageEntryWidgets {
  TExRichEdit* entry = nullptr;
  QFontComboBox* fontBox = nullptr;
  QComboBox* sizeBox = nullptr;
  QToolButton* bold = nullptr;
  QToolButton* italic = nullptr;
  QToolButton* underline = nullptr;
  QToolButton* colour = nullptr;
  QToolButton* rot13 = nullptr;
  QToolButton* emoticons = nullptr;
  QToolButton* secure = nullptr;
};

class MessageEntryTools : public QObject {
  Q_OBJECT

 public:
  static inline const QColor kSecureColour{0x00, 0x80, 0x00};
  static inline const QColor kInsecureColour{0xFF, 0x00, 0x00};

  MessageEntryTools(const MessageEntryWidgets& widgets, QObject* parent);

  void SetEnterSends(bool enterSends) { enterSends_ = enterSends; }
  void SetFormattingEnabled(bool enabled);
  void SetEntryFont(const TFontSetting& base, const TFontSetting* typing);
  TFontSetting EndFont() const;
  // The scheme of the drop-down; none disables the button. It outlives the window or is unset.
  void SetEmoticonScheme(const TEmoticonScheme* scheme);
  void SetSecure(bool secure);
  // After the translator set the design-time texts again.
  void RefreshSecure() { SetSecure(secure_); }
  void SetSecureIcons(const QIcon& secure, const QIcon& insecure);

 signals:
  void sendRequested();
  // The user changed the entry's text.
  void entryEdited();
  void secureClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MergeFormat(const QTextCharFormat& format);
  void ShowCaretFormat();
  void ChooseColour();
  void ApplyRot13();
  void FillEmoticonMenu();
  void InsertEmoticon(int index);
  void InsertLastEmoticon();

  MessageEntryWidgets w_;
  EmoticonMenu* emoticonMenu_ = nullptr;
  const TEmoticonScheme* scheme_ = nullptr;
  QString lastEmoticon_;
  QIcon secureIcon_;
  QIcon insecureIcon_;
  bool enterSends_ = false;
  bool secure_ = false;
  bool updating_ = false;
};

}  // namespace kestrum
