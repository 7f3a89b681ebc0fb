// "XML Console": the protocol trace (sent text red, received blue, at most 100 lines) and a box
// for raw protocol text with templates for the three stanza kinds.
#pragma once

#include <memory>

#include "widgets/TLocalForm.h"

class QPlainTextEdit;
class QTextEdit;

namespace Ui {
class TXMLConsoleForm;
}

namespace kestrum {

class TXMLConsoleForm final : public TLocalForm {
  Q_OBJECT

 public:
  static constexpr const char* kFormName = "TXMLConsoleForm";
  static constexpr int kLineLimit = 100;

  explicit TXMLConsoleForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  ~TXMLConsoleForm() override;

  // One trace line, shown as plain text.
  void AppendLine(const QString& line, bool sent);

  QTextEdit* Output() const;
  QPlainTextEdit* Input() const;

  static QString IqTemplate();
  static QString MessageTemplate();
  static QString PresenceTemplate();

 signals:
  // The input box's text, unchanged.
  void sendRequested(const QString& text);
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::unique_ptr<Ui::TXMLConsoleForm> ui_;
};

}  // namespace kestrum
