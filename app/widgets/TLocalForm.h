// The base of every window of the program. It translates the window from the selected language
// when the window is first shown and again when the language changes, and keeps the window's
// geometry per window name: restored on first show, saved when the window hides.
#pragma once

#include <QString>
#include <QWidget>

namespace kestrum {

class WindowGeometryStore;

class TLocalForm : public QWidget {
 public:
  // formName: the window's section in the language files and its geometry entry
  // ("TLoginForm"); it also becomes the objectName. The store outlives the window; without
  // one, geometry is neither restored nor saved.
  TLocalForm(const QString& formName, WindowGeometryStore* geometryStore, QWidget* parent = nullptr);

  const QString& FormName() const { return formName_; }
  // Translates the window with the selected language (nothing happens when none is selected).
  void Translate();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString formName_;
  WindowGeometryStore* geometryStore_;
  bool shownBefore_ = false;
};

}  // namespace kestrum
