// The status button's menu around its status and disconnect entries: first the status text
// (clicking it opens "Change Status Message"), last "Change Message" with the stored messages of
// the current status, both filled each time the menu opens.
#pragma once

#include <QObject>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QWidgetAction;

namespace kestrum {

class StatusController;

class StatusMenu final : public QObject {
 public:
  static constexpr int kTextEntryHeight = 80;

  // menu holds the status entries and the disconnect entry already.
  StatusMenu(QMenu& menu, StatusController& status);

  // The text entry was clicked.
  std::function<void()> onEditText;

  QMenu* ChangeMessage() const { return changeMessage_; }
  QLabel* TextEntry() const { return text_; }
  // Fills the text entry and "Change Message" from the status; runs when the menu opens.
  void Refresh();

 private:
  void EditText();

  QMenu& menu_;
  StatusController& status_;
  QLabel* text_;
  QWidgetAction* textAction_;
  QMenu* changeMessage_;
};

}  // namespace kestrum
