/*
 * Builds the extra parts of the status button's menu and refills them each time it opens. The
 * constructor puts a clickable label with the status text before the existing entries and a
 * "Change Message" submenu after them. Refresh, tied to aboutToShow, reads the text and stored
 * message names from StatusController. A click on the label closes the menu before calling
 * onEditText.
 */
#include "status/StatusMenu.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

#include "core/Localization.h"
#include "status/StatusCodes.h"
#include "status/StatusController.h"

namespace kestrum {

namespace {

// The status text as a click target inside the menu; Return and Space work as a click too.
class StatusTextLabel final : public QLabel {
 public:
  std::function<void()> clicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts only when the left button is released inside the label, so pressing and dragging out
    // cancels, as with a button; every other release goes on to QLabel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) {
      clicked();
      return;
    }
    QLabel::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && clicked) {
      clicked();
      return;
    }
    QLabel::keyPressEvent(event);
  }
};

}  // namespace

StatusMenu::StatusMenu(QMenu& menu, StatusController& status) : QObject(&menu), menu_(menu), status_(status) {
  auto* label = new StatusTextLabel;
  label->clicked = [this] { EditText(); };
  label->setObjectName(QStringLiteral("lblStatusText"));
  label->setAccessibleName(LocalizedText(QStringLiteral("SChangeStatusMessage"), QStringLiteral("Status message")));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setFixedHeight(kTextEntryHeight);
  label->setMinimumWidth(160);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  // The status text is the user's own, but may have come back from a server: never markup.
  label->setTextFormat(Qt::PlainText);
  // StrongFocus lets the label take keyboard focus inside the menu, which its key handling needs.
  label->setFocusPolicy(Qt::StrongFocus);
  label->setCursor(Qt::PointingHandCursor);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  label->setPalette(palette);
  text_ = label;
  textAction_ = new QWidgetAction(&menu);
  textAction_->setDefaultWidget(label);
  // With an empty menu first is null and both inserts append, so the text entry still comes first.
  QAction* first = menu.actions().isEmpty() ? nullptr : menu.actions().first();
  menu.insertAction(first, textAction_);
  // The separator goes before the first existing entry, that is, right after the text entry.
  menu.insertSeparator(first);
  menu.addSeparator();
  changeMessage_ = menu.addMenu(LocalizedText(QStringLiteral("SChangeMessage"), QStringLiteral("Change Message")));
  changeMessage_->setObjectName(QStringLiteral("mnuChangeMessage"));
  changeMessage_->menuAction()->setObjectName(QStringLiteral("actChangeMessage"));
  connect(&menu, &QMenu::aboutToShow, this, &StatusMenu::Refresh);
}

void StatusMenu::Refresh() {
  // While disconnected the entry shows the offline status name rather than the stored text.
  text_->setText(status_.IsConnected() ? status_.StatusText() : status::Name(status::kOffline));
  // Dropping the previous opening's entries keeps them from piling up across openings.
  changeMessage_->clear();
  const QStringList names = status_.StoredMessageNames();
  for (const QString& name : names) {
    // A stored name is text, not a mnemonic.
    QAction* entry = changeMessage_->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The unescaped name is captured, so a name "R&D" is shown as "R&D" and passed on as "R&D".
    connect(entry, &QAction::triggered, this, [this, name] { status_.ChooseStoredMessage(name); });
  }
  changeMessage_->menuAction()->setEnabled(!names.isEmpty());
}

void StatusMenu::EditText() {
  menu_.close();
  if (onEditText) onEditText();
}

}  // namespace kestrum
