// What the windows that show one received event have in common: a caption that follows the
// event (and survives the translator's pass over the design-time caption), raising on request,
// and a signal when the window closes.
#pragma once

#include <QString>

#include "widgets/TLocalForm.h"

namespace kestrum {

class TEventReadForm : public TLocalForm {
  Q_OBJECT

 public:
  TEventReadForm(const QString& formName, WindowGeometryStore* geometryStore, QWidget* parent);

 signals:
  void closed();

 protected:
  // The event's caption; shown at once when the window is visible, otherwise when it is shown.
  void SetCaption(const QString& caption);
  void RaiseAndActivate();

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString caption_;
};

}  // namespace kestrum
