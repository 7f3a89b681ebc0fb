/*
 * Registers creators for the three history forms with the window factory, and opens a form with
 * its controller wired in. CreateForm asks the factory for a form by name and keeps it only if it
 * has the expected class. Attach parks the controller in a QObject child of the form, so Qt
 * deletes it with the form. The signal lambdas capture the controller by reference and use the
 * form as their context object, so Qt disconnects them when the form is destroyed. The controller
 * fills the form before show().
 */
#include "historywindows/HistoryWindows.h"

#include "historywindows/EventHistoryController.h"
#include "historywindows/HeadlinesController.h"
#include "historywindows/THeadlineForm.h"
#include "historywindows/THistoryForm.h"
#include "historywindows/THistoryItemForm.h"
#include "widgets/WindowFactory.h"

#include <memory>

namespace kestrum {

namespace {

// Ties a controller to its window: a child object, deleted with the window.
template <class Controller>
class ControllerHolder final : public QObject {
 public:
  ControllerHolder(QObject* window, std::unique_ptr<Controller> controller)
      : QObject(window), controller_(std::move(controller)) {}
  Controller& Get() { return *controller_; }

 private:
  std::unique_ptr<Controller> controller_;
};

template <class Controller>
Controller& Attach(QObject* window, std::unique_ptr<Controller> controller) {
  // The holder is owned by the window as its parent, so this new is freed with the window; the
  // returned reference stays valid as long as the window does.
  return (new ControllerHolder<Controller>(window, std::move(controller)))->Get();
}

template <class Form>
Form* CreateForm(WindowFactory& windows) {
  TLocalForm* window = windows.Create(QString::fromLatin1(Form::kFormName));
  auto* form = qobject_cast<Form*>(window);
  // When the factory's entry under this name makes some other class, that window is deleted rather
  // than returned.
  if (!form) {
    delete window;
    return nullptr;
  }
  // Closing the window then deletes it, and the attached controller with it.
  form->setAttribute(Qt::WA_DeleteOnClose);
  return form;
}

}  // namespace

void RegisterHistoryWindows(WindowFactory& windows, WindowGeometryStore* geometryStore, IconSource icons) {
  windows.Register(QString::fromLatin1(THistoryForm::kFormName),
                   [geometryStore, icons](QWidget* parent) { return new THistoryForm(geometryStore, icons, parent); });
  windows.Register(QString::fromLatin1(THistoryItemForm::kFormName),
                   [geometryStore](QWidget* parent) { return new THistoryItemForm(geometryStore, parent); });
  windows.Register(QString::fromLatin1(THeadlineForm::kFormName),
                   [geometryStore, icons](QWidget* parent) { return new THeadlineForm(geometryStore, icons, parent); });
}

THistoryForm* OpenEventHistory(const HistoryWindowServices& services, const QString& jid, const QString& displayName) {
  THistoryForm* form = CreateForm<THistoryForm>(services.windows);
  if (!form) return nullptr;
  EventHistoryController& controller = Attach(
      form, std::make_unique<EventHistoryController>(services.store, *form, services.windows, services.messageFont));
  QObject::connect(form, &THistoryForm::itemActivated, form, [&controller](int row) { controller.OpenItem(row); });
  controller.Show(jid, displayName);
  form->show();
  return form;
}

THeadlineForm* OpenHeadlines(const HistoryWindowServices& services) {
  THeadlineForm* form = CreateForm<THeadlineForm>(services.windows);
  if (!form) return nullptr;
  form->SetBodyFont(services.messageFont);
  HeadlinesController& controller =
      Attach(form, std::make_unique<HeadlinesController>(services.store, *form, services.timers));
  QObject::connect(form, &THeadlineForm::rowSelected, form, [&controller](int row) { controller.Select(row); });
  QObject::connect(form, &THeadlineForm::itemActivated, form, [&controller](int row) { controller.Activate(row); });
  controller.Refresh();
  form->show();
  return form;
}

}  // namespace kestrum
