/*
 * Connects the message entry's toolbar to the rich-text entry. Formatting controls merge character
 * formats into the entry. ShowCaretFormat copies the caret's format back into the controls with
 * updating_ set, so that copying does not trigger MergeFormat again. An event filter on the entry
 * turns Return or Enter into sendRequested. The emoticon button inserts the last chosen text or
 * opens a menu rebuilt for every showing, and the secure button switches between two looks.
 */
#include "messaging/MessageEntryTools.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "core/Localization.h"
#include "looks/Emoticon.h"
#include "messaging/EmoticonMenu.h"
#include "messaging/TExRichEdit.h"

namespace kestrum {

namespace {

// The offered point sizes. The box is editable, and its handler accepts any positive whole number
// typed in.
const QStringList kSizes{QStringLiteral("8"),  QStringLiteral("10"), QStringLiteral("12"),
                         QStringLiteral("14"), QStringLiteral("20"), QStringLiteral("22"),
                         QStringLiteral("24"), QStringLiteral("36"), QStringLiteral("72")};

// All font properties are set, so this format fully replaces the caret's font when applied, colour
// included.
QTextCharFormat FormatOf(const TFontSetting& setting) {
  QTextCharFormat format;
  format.setFont(FontOf(setting), QTextCharFormat::FontPropertiesAll);
  format.setForeground(setting.color);
  return format;
}

}  // namespace

QFont FontOf(const TFontSetting& setting) {
  QFont font;
  if (!setting.face.isEmpty()) font.setFamily(setting.face);
  // A size of zero or less falls back to 10 points, and an empty face keeps the default family.
  font.setPointSize(setting.size > 0 ? setting.size : 10);
  font.setBold(setting.bold);
  font.setItalic(setting.italic);
  font.setUnderline(setting.underline);
  return font;
}

// Only ASCII letters turn, and applying it twice gives back the original. 'a' becomes 'n', and 'N'
// becomes 'A' because ('N' - 'A' + 13) % 26 is 0.
QString Rot13(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
      c = QChar(static_cast<char16_t>(u'a' + (u - u'a' + 13) % 26));
    else if (u >= u'A' && u <= u'Z')
      c = QChar(static_cast<char16_t>(u'A' + (u - u'A' + 13) % 26));
  }
  return out;
}

MessageEntryTools::MessageEntryTools(const MessageEntryWidgets& widgets, QObject* parent)
    : QObject(parent), w_(widgets) {
  w_.entry->installEventFilter(this);
  connect(w_.entry, &QTextEdit::textChanged, this, &MessageEntryTools::entryEdited);
  connect(w_.entry, &QTextEdit::currentCharFormatChanged, this, [this] { ShowCaretFormat(); });
  w_.sizeBox->addItems(kSizes);
  w_.sizeBox->setEditable(true);
  connect(w_.fontBox, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    if (updating_) return;
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    MergeFormat(format);
  });
  // textActivated comes from the user's choice, not from setCurrentText in ShowCaretFormat. The
  // updating_ check covers any other path.
  connect(w_.sizeBox, &QComboBox::textActivated, this, [this](const QString& text) {
    bool ok = false;
    const int size = text.toInt(&ok);
    if (updating_ || !ok || size <= 0) return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    MergeFormat(format);
  });
  connect(w_.bold, &QToolButton::toggled, this, [this](bool on) {
    if (updating_) return;
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(format);
  });
  connect(w_.italic, &QToolButton::toggled, this, [this](bool on) {
    if (updating_) return;
    QTextCharFormat format;
    format.setFontItalic(on);
    MergeFormat(format);
  });
  connect(w_.underline, &QToolButton::toggled, this, [this](bool on) {
    if (updating_) return;
    QTextCharFormat format;
    format.setFontUnderline(on);
    MergeFormat(format);
  });
  connect(w_.colour, &QToolButton::clicked, this, [this] { ChooseColour(); });
  connect(w_.rot13, &QToolButton::clicked, this, [this] { ApplyRot13(); });

  // The menu is a child of the button. With MenuButtonPopup, the arrow opens the menu while the
  // main part emits clicked.
  emoticonMenu_ = new EmoticonMenu(w_.emoticons);
  w_.emoticons->setMenu(emoticonMenu_);
  w_.emoticons->setPopupMode(QToolButton::MenuButtonPopup);
  connect(emoticonMenu_, &QMenu::aboutToShow, this, [this] { FillEmoticonMenu(); });
  connect(emoticonMenu_, &EmoticonMenu::emoticonChosen, this, [this](int index) { InsertEmoticon(index); });
  connect(w_.emoticons, &QToolButton::clicked, this, [this] { InsertLastEmoticon(); });
  // Starts with no scheme, so the button is disabled, and with the insecure look until told
  // otherwise.
  SetEmoticonScheme(nullptr);

  connect(w_.secure, &QToolButton::clicked, this, &MessageEntryTools::secureClicked);
  SetSecure(false);
}

bool MessageEntryTools::eventFilter(QObject* watched, QEvent* event) {
  if (watched == w_.entry && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // The keypad flag is dropped, so keypad Enter behaves like Return.
      const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
      // Ctrl+Return always sends, plain Return sends only when enterSends_ is set, and other
      // modifiers fall through to a normal line break.
      if (modifiers == Qt::ControlModifier || (modifiers == Qt::NoModifier && enterSends_)) {
        // The key typed no line break; a held key sends nothing more.
        if (!key->isAutoRepeat()) emit sendRequested();
        // The key is consumed even when auto-repeated, so holding it inserts no line breaks
        // either.
        return true;
      }
    }
  }
  return QObject::eventFilter(watched, event);
}

void MessageEntryTools::SetFormattingEnabled(bool enabled) {
  // The entry, the emoticon, ROT13 and secure buttons keep their state.
  for (QWidget* control :
       std::initializer_list<QWidget*>{w_.fontBox, w_.sizeBox, w_.bold, w_.italic, w_.underline, w_.colour})
    control->setEnabled(enabled);
}

void MessageEntryTools::SetEntryFont(const TFontSetting& base, const TFontSetting* typing) {
  // The base setting becomes the document's default font and the palette's text colour. The typing
  // setting, when given, affects only the format at the caret.
  w_.entry->document()->setDefaultFont(FontOf(base));
  QPalette palette = w_.entry->palette();
  palette.setColor(QPalette::Text, base.color);
  w_.entry->setPalette(palette);
  w_.entry->setCurrentCharFormat(FormatOf(typing ? *typing : base));
  ShowCaretFormat();
}

// Reads the format at the document's end and fills gaps from the defaults. With no point size the
// default font's size is used, and with no brush the palette's text colour.
TFontSetting MessageEntryTools::EndFont() const {
  QTextCursor cursor(w_.entry->document());
  cursor.movePosition(QTextCursor::End);
  const QTextCharFormat format = cursor.charFormat();
  const QFont base = w_.entry->document()->defaultFont();
  TFontSetting setting;
  const QStringList families = format.fontFamilies().toStringList();
  setting.face = families.isEmpty() ? base.family() : families.front();
  setting.size = format.fontPointSize() > 0 ? qRound(format.fontPointSize()) : base.pointSize();
  // Bold only from QFont::Bold weight up, so a demibold weight counts as not bold.
  setting.bold = format.fontWeight() >= QFont::Bold;
  setting.italic = format.fontItalic();
  setting.underline = format.fontUnderline();
  setting.color = format.foreground().style() == Qt::NoBrush ? w_.entry->palette().color(QPalette::Text)
                                                             : format.foreground().color();
  return setting;
}

void MessageEntryTools::MergeFormat(const QTextCharFormat& format) {
  // This applies to the selection, or to the caret's typing format when nothing is selected. Focus
  // goes back to the entry so the user can keep typing.
  w_.entry->mergeCurrentCharFormat(format);
  w_.entry->setFocus();
}

void MessageEntryTools::ShowCaretFormat() {
  // The rollback clears updating_ again on every return from this method.
  QScopedValueRollback guard(updating_, true);
  const QTextCharFormat format = w_.entry->currentCharFormat();
  const QFont font = format.font();
  w_.bold->setChecked(font.bold());
  w_.italic->setChecked(font.italic());
  w_.underline->setChecked(font.underline());
  w_.fontBox->setCurrentFont(font);
  // A format without its own size shows the document default font's size.
  const int size =
      format.fontPointSize() > 0 ? qRound(format.fontPointSize()) : w_.entry->document()->defaultFont().pointSize();
  w_.sizeBox->setCurrentText(QString::number(size));
}

void MessageEntryTools::ChooseColour() {
  // Not modal: the window goes on while the user picks.
  auto* dialog = new QColorDialog(w_.entry->currentCharFormat().foreground().color(), w_.entry->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAccessibleName(dialog->windowTitle());
  // colorSelected arrives only when the user accepts a colour.
  connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    MergeFormat(format);
  });
  dialog->open();
}

void MessageEntryTools::ApplyRot13() {
  QTextCursor cursor = w_.entry->textCursor();
  if (!cursor.hasSelection()) return;
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  // Character by character, so each keeps its own format.
  cursor.beginEditBlock();
  // One letter replaces one letter, so the length never changes and the remaining positions stay
  // valid. Characters that do not change are not rewritten.
  for (int at = start; at < end; ++at) {
    QTextCursor one(w_.entry->document());
    one.setPosition(at);
    one.setPosition(at + 1, QTextCursor::KeepAnchor);
    const QString text = one.selectedText();
    const QString turned = Rot13(text);
    if (turned != text) one.insertText(turned, one.charFormat());
  }
  cursor.endEditBlock();
  // The same range is selected again after the edit.
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  w_.entry->setTextCursor(cursor);
}

void MessageEntryTools::SetEmoticonScheme(const TEmoticonScheme* scheme) {
  // An empty scheme counts as none, and the button is disabled.
  scheme_ = scheme && scheme->Count() > 0 ? scheme : nullptr;
  w_.emoticons->setEnabled(scheme_ != nullptr);
  // The icon comes from the first emoticon's picture. If that picture is null, the button keeps
  // its previous icon.
  if (scheme_ && !scheme_->emoticons.front().picture.isNull())
    w_.emoticons->setIcon(QIcon(QPixmap::fromImage(scheme_->emoticons.front().picture)));
}

void MessageEntryTools::FillEmoticonMenu() {
  // Cleared before every showing, so with no scheme the menu opens empty.
  emoticonMenu_->clear();
  if (scheme_) emoticonMenu_->Fill(*scheme_);
}

void MessageEntryTools::InsertEmoticon(int index) {
  // Indexes outside the scheme are ignored. What is remembered and inserted is the emoticon's
  // default text, not its picture.
  if (!scheme_ || index < 0 || index >= scheme_->Count()) return;
  lastEmoticon_ = scheme_->Emoticon(index).DefaultText();
  InsertLastEmoticon();
}

void MessageEntryTools::InsertLastEmoticon() {
  // Nothing has been chosen yet, so a click on the button opens the menu instead of inserting.
  if (lastEmoticon_.isEmpty()) {
    w_.emoticons->showMenu();
    return;
  }
  // Inserted at the caret, replacing any selection.
  w_.entry->textCursor().insertText(lastEmoticon_);
  w_.entry->setFocus();
}

void MessageEntryTools::SetSecureIcons(const QIcon& secure, const QIcon& insecure) {
  secureIcon_ = secure;
  insecureIcon_ = insecure;
  // The current state is applied again so the new icons show at once.
  SetSecure(secure_);
}

void MessageEntryTools::SetSecure(bool secure) {
  secure_ = secure;
  const QString text = secure ? LocalizedText(QStringLiteral("SSecure"), QStringLiteral("Secure"))
                              : LocalizedText(QStringLiteral("SInsecure"), QStringLiteral("Insecure"));
  w_.secure->setText(text);
  w_.secure->setAccessibleName(text);
  w_.secure->setIcon(secure ? secureIcon_ : insecureIcon_);
  QPalette palette = w_.secure->palette();
  // The button's text colour is set through its palette, from the colour for the current state.
  palette.setColor(QPalette::ButtonText, secure ? kSecureColour : kInsecureColour);
  w_.secure->setPalette(palette);
}

}  // namespace kestrum
