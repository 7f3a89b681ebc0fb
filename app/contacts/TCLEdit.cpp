/*
 * Sets up the in-place rename box and remaps its keys before QLineEdit sees them.
 */
#include "contacts/TCLEdit.h"

#include <QKeyEvent>

namespace kestrum {

TCLEdit::TCLEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #808080; color: black; background: white; }"));
  setToolTip({});
  setAccessibleName(tr("Rename"));
}

void TCLEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
      // Ignored, so the key goes on to the parent instead of being handled here.
      event->ignore();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // Replayed as Left or Right, so Up and Down move the cursor.
      QKeyEvent sideways(event->type(), event->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right, event->modifiers(),
                         event->text(), event->isAutoRepeat(), event->count());
      QLineEdit::keyPressEvent(&sideways);
      return;
    }
    default:
      QLineEdit::keyPressEvent(event);
  }
}

}  // namespace kestrum
