/*
 * Implements the roster's dialog port with Qt windows parented to the widget given at
 * construction. Each box or form is created on the heap and opened without blocking, so the caller
 * returns at once. Answers, where a method has them, arrive later through the callback passed in.
 */
#include "roster/WidgetRosterDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "roster/TMoveToGroupForm.h"

namespace kestrum {

void WidgetRosterDialogs::AskYesNo(const QString& text, std::function<void(bool yes)> answer) {
  auto* box = new QMessageBox(QMessageBox::Question, QCoreApplication::applicationName(), text,
                              QMessageBox::Yes | QMessageBox::No, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  // The lambda uses the box as its context object, so the connection goes away with the box. Any
  // way of closing other than the Yes button answers false.
  QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)](int) {
    answer(box->clickedButton() == box->button(QMessageBox::Yes));
  });
  box->open();
}

void WidgetRosterDialogs::Inform(const QString& text) {
  auto* box =
      new QMessageBox(QMessageBox::Information, QCoreApplication::applicationName(), text, QMessageBox::Ok, parent_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);
  box->open();
}

void WidgetRosterDialogs::AskGroup(const QStringList& groups, std::function<void(const QString& group)> done) {
  auto* form = new TMoveToGroupForm(groups, parent_);
  form->setWindowFlag(Qt::Dialog);
  QObject::connect(form, &TMoveToGroupForm::groupChosen, form,
                   [done = std::move(done)](const QString& group) { done(group); });
  form->show();
}

void WidgetRosterDialogs::OpenUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

}  // namespace kestrum
