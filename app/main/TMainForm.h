// The main window: the menu button, the status button and the two contact lists. Widgets only;
// what they do is the main controller's. A right click on the free area asks for the context menu
// (customContextMenuRequested).
#pragma once

#include <QIcon>

#include <memory>

#include "widgets/TLocalForm.h"

class QToolButton;
class QTreeView;

namespace Ui {
class TMainForm;
}

namespace kestrum {

class TMainForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TMainForm";

  explicit TMainForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TMainForm() override;

  QToolButton* MenuButton() const;
  QToolButton* StatusButton() const;
  QTreeView* ContactList() const;
  QTreeView* SystemList() const;

  // caption may be empty where the window is too narrow; the tooltip names the status always.
  void ShowStatus(const QIcon& icon, const QString& caption, const QString& tooltip);
  // The live contact lists take the places of the designed ones (which the form then deletes)
  // and keep their object and accessible names. The form owns them.
  void InstallContactLists(QTreeView* contacts, QTreeView* system);
  // From now on closing really closes (the program is ending).
  void SetQuitting() { quitting_ = true; }

 signals:
  // The user closed the window; the controller decides what that means.
  void closeRequested();
  // A double click on the window's free area (not on a list or button).
  void freeAreaDoubleClicked();
  // The window's size changed.
  void resized();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<Ui::TMainForm> ui_;
  bool quitting_ = false;
  QTreeView* contacts_ = nullptr;
  QTreeView* system_ = nullptr;
};

}  // namespace kestrum
