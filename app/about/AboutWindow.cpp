/*
 * Creates the About form and its controller, wires the form's signals to the controller and shows
 * the window without waiting, handing the form back at once.
 */
#include "about/AboutWindow.h"

#include "about/AboutController.h"
#include "about/TAboutForm.h"
#include "core/Localization.h"

namespace kestrum {

TAboutForm* ShowAboutWindow(TKAPIServices& services, WindowGeometryStore* geometryStore, QWidget* parent) {
  auto* form = new TAboutForm(geometryStore, parent);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->setWindowModality(Qt::ApplicationModal);
  auto* controller = new AboutController(
      *form, services, [](const QString& key, const QString& fallback) { return LocalizedText(key, fallback); });
  // The controller has no parent object, so it is freed here when the form, deleted on close, is
  // destroyed.
  QObject::connect(form, &QObject::destroyed, [controller] { delete controller; });
  QObject::connect(form, &TAboutForm::componentSelected, [controller](int row) { controller->SelectComponent(row); });
  QObject::connect(form, &TAboutForm::addRequested, [controller] { controller->AddComponent(); });
  QObject::connect(form, &TAboutForm::removeRequested, [controller] { controller->RemoveComponent(); });
  controller->Show();
  form->show();
  return form;
}

}  // namespace kestrum
