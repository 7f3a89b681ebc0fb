#include "main/StandInWindows.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace kestrum {

void MessageBoxQuestions::AskYesNo(const QString& text, std::function<void(bool yes)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(), text,
                              QMessageBox::Yes | QMessageBox::No, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) mutable {
    answer(box->clickedButton() == box->button(QMessageBox::Yes));
  });
  box->open();
}

}  // namespace kestrum
