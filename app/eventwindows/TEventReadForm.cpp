/*
 * The shared behaviour of the event reading forms: a stored caption that is applied again whenever
 * the window is shown or its language changes, and a closed signal after every close.
 */
#include "eventwindows/TEventReadForm.h"

#include <QCloseEvent>

namespace kestrum {

TEventReadForm::TEventReadForm(const QString& formName, WindowGeometryStore* geometryStore, QWidget* parent)
    : TLocalForm(formName, geometryStore, parent) {}

void TEventReadForm::SetCaption(const QString& caption) {
  caption_ = caption;
  // Before the first show the translator collects the design-time caption.
  if (isVisible()) setWindowTitle(caption_);
}

void TEventReadForm::RaiseAndActivate() {
  raise();
  activateWindow();
}

void TEventReadForm::showEvent(QShowEvent* event) {
  TLocalForm::showEvent(event);
  // The caption is applied after the base class's show handling, so the event's caption replaces
  // the design-time one.
  if (!caption_.isEmpty()) setWindowTitle(caption_);
}

void TEventReadForm::closeEvent(QCloseEvent* event) {
  TLocalForm::closeEvent(event);
  // The closed signal lets a controller complete its event however the window was closed.
  emit closed();
}

void TEventReadForm::changeEvent(QEvent* event) {
  TLocalForm::changeEvent(event);
  // A language change translates the design-time title again, so the event caption has to be set
  // again.
  if (event->type() == QEvent::LanguageChange && !caption_.isEmpty()) setWindowTitle(caption_);
}

}  // namespace kestrum
