/*
 * Drives each window's translation and saved geometry from Qt's show, hide and change events. The
 * first show does the work once, guarded by shownBefore_; later events act only after that first
 * show.
 */
#include "widgets/TLocalForm.h"

#include <QEvent>

#include "widgets/WindowGeometryStore.h"
#include "widgets/WindowTranslator.h"

namespace kestrum {

TLocalForm::TLocalForm(const QString& formName, WindowGeometryStore* geometryStore, QWidget* parent)
    : QWidget(parent, Qt::Window), formName_(formName), geometryStore_(geometryStore) {
  setObjectName(formName);
}

void TLocalForm::Translate() {
  TranslateWindow(this, formName_);
  TranslateWindowCaption(this, formName_);
}

void TLocalForm::showEvent(QShowEvent* event) {
  // Subclasses finish their set-up in their constructors, so the first show sees the design
  // texts the translator collects.
  if (!shownBefore_) {
    shownBefore_ = true;
    Translate();
    if (geometryStore_) {
      const QByteArray geometry = geometryStore_->Load(formName_);
      // An empty result means nothing was saved under this name, so the window keeps its own size
      // and place.
      if (!geometry.isEmpty()) restoreGeometry(geometry);
    }
  }
  QWidget::showEvent(event);
}

void TLocalForm::hideEvent(QHideEvent* event) {
  // A window hidden before it was ever shown saves nothing, so its stored placement is left as it
  // was.
  if (geometryStore_ && shownBefore_) geometryStore_->Save(formName_, saveGeometry());
  QWidget::hideEvent(event);
}

void TLocalForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange && shownBefore_) Translate();
  QWidget::changeEvent(event);
}

}  // namespace kestrum
