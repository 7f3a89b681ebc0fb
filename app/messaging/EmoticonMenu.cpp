/*
 * Builds the menu's contents as one widget action holding a grid of auto-raised tool buttons, one
 * per emoticon of the scheme. Clicking a button closes the menu, then emits emoticonChosen with
 * that emoticon's index in the scheme.
 */
#include "messaging/EmoticonMenu.h"

#include <QGridLayout>
#include <QPixmap>
#include <QToolButton>
#include <QWidgetAction>

#include "looks/Emoticon.h"

namespace kestrum {

EmoticonMenu::EmoticonMenu(QWidget* parent) : QMenu(parent) { setAccessibleName(tr("Emoticons")); }

void EmoticonMenu::Fill(const TEmoticonScheme& scheme) {
  // Earlier entries go first, so calling Fill again replaces the grid instead of adding a second
  // one.
  clear();
  auto* grid = new QWidget(this);
  grid->setObjectName(QStringLiteral("EmoticonGrid"));
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  for (int index = 0; index < scheme.Count(); ++index) {
    const TEmoticon& emoticon = scheme.Emoticon(index);
    auto* button = new QToolButton(grid);
    button->setObjectName(QStringLiteral("Emoticon%1").arg(index));
    button->setAutoRaise(true);  // flat on the menu colour, raised when hot
    if (!emoticon.picture.isNull()) {
      button->setIcon(QPixmap::fromImage(emoticon.picture));
      button->setIconSize(emoticon.picture.size());
    }
    // Texts come from scheme files: shown as plain text only.
    const QString text = emoticon.DefaultText();
    // An emoticon without text gets a numbered name counted from 1, so index 0 reads "Emoticon 1".
    button->setAccessibleName(text.isEmpty() ? tr("Emoticon %1").arg(index + 1) : text);
    button->setToolTip(text.toHtmlEscaped());
    connect(button, &QToolButton::clicked, this, [this, index] {
      close();
      emit emoticonChosen(index);
    });
    // Row is index % 10 and column is index / 10, so the grid fills column by column: index 23
    // lands in row 3, column 2.
    layout->addWidget(button, index % kPicturesPerColumn, index / kPicturesPerColumn);
  }
  auto* action = new QWidgetAction(this);
  action->setDefaultWidget(grid);
  addAction(action);
}

}  // namespace kestrum
