// A tiny window for proving the end-to-end harness: a name field, a button and a label that
// greets the name once the button is pressed. The harness drives it only through the
// accessibility tree, as it drives the program.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("e2e-test-window"));

  QWidget window;
  window.setWindowTitle(QStringLiteral("Harness Window"));
  auto* layout = new QVBoxLayout(&window);

  auto* caption = new QLabel(QStringLiteral("Your name:"), &window);
  auto* name = new QLineEdit(&window);
  name->setObjectName(QStringLiteral("edtName"));
  name->setAccessibleName(caption->text());
  caption->setBuddy(name);

  auto* greet = new QPushButton(QStringLiteral("Greet"), &window);
  greet->setObjectName(QStringLiteral("btnGreet"));

  // The label's text is its accessible name, so it changes when the greeting does; the
  // description stays and lets the harness find it.
  auto* greeting = new QLabel(QStringLiteral("Nobody greeted yet"), &window);
  greeting->setObjectName(QStringLiteral("lblGreeting"));
  greeting->setAccessibleDescription(QStringLiteral("Greeting"));
  greeting->setTextFormat(Qt::PlainText);

  QObject::connect(greet, &QPushButton::clicked, greeting,
                   [=] { greeting->setText(QStringLiteral("Hello, %1!").arg(name->text())); });

  layout->addWidget(caption);
  layout->addWidget(name);
  layout->addWidget(greet);
  layout->addWidget(greeting);
  window.resize(320, 160);
  window.show();
  return app.exec();
}
