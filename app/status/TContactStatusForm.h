// A contact's "Status Message": the contact's bare JID as caption and the status text the contact
// sent, as plain text.
#pragma once

#include "widgets/TLocalForm.h"

class QPlainTextEdit;

namespace kestrum {

class TContactStatusForm final : public TLocalForm {
 public:
  static constexpr const char* kFormName = "TContactStatusForm";

  explicit TContactStatusForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);

  // Shown application-modal without blocking.
  void Show(const QString& bareJid, const QString& text);
  QPlainTextEdit* TextView() const { return text_; }

 private:
  QPlainTextEdit* text_;
};

}  // namespace kestrum
