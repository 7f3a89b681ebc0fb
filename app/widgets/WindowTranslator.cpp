/*
 * Gathers every translatable text of a window into slots, each a key with a getter and a setter,
 * and uses them in two passes. The first pass writes the design-time texts into the language file
 * under the keys it lacks. The second sets each text from the file. Widgets are matched to keys by
 * objectName, list-like parts such as status-bar labels and header columns carry an index in their
 * key, and the caption has its own key.
 */
#include "widgets/WindowTranslator.h"

#include "core/IniFile.h"
#include "core/Localization.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <vector>

namespace kestrum {

namespace {

const QString kCaption = QStringLiteral("Caption");
// Object names with this prefix mark components the program fills in itself, so Translatable skips
// them.
const QString kReserved = QStringLiteral("spc_");

// One translatable text of the window: its key and how to read and set it.
struct TextSlot {
  QString key;
  std::function<QString()> get;
  std::function<void(const QString&)> set;
};

// Line breaks cannot stand in an INI value; the files carry them as "\n".
QString ToFileText(QString text) {
  // Windows line ends are replaced first, so "a\r\nb" becomes a, backslash, n, b rather than
  // keeping a carriage return before the escaped newline.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  return text.replace('\n', QStringLiteral("\\n"));
}
// Undoes ToFileText, except that every escaped line break comes back as a bare newline.
QString FromFileText(QString text) { return text.replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

bool Translatable(const QObject* object) {
  return !object->objectName().isEmpty() && !object->objectName().startsWith(kReserved);
}

// Adds one slot per horizontal header section, keyed "<view>.Columns[0]", "<view>.Columns[1]" and
// so on. A view with no model yet adds nothing.
void AddHeaderColumns(std::vector<TextSlot>& texts, QAbstractItemView* view) {
  QAbstractItemModel* model = view->model();
  if (!model) return;
  for (int column = 0; column < model->columnCount(); ++column) {
    texts.push_back({view->objectName() + QStringLiteral(".Columns[%1]").arg(column),
                     [model, column] { return model->headerData(column, Qt::Horizontal).toString(); },
                     [model, column](const QString& text) { model->setHeaderData(column, Qt::Horizontal, text); }});
  }
}

// The slots hold raw pointers into the window, so they are used at once and never kept. The kind
// checks run in order, so a widget that matches an earlier kind is not tested against later ones.
std::vector<TextSlot> CollectSlots(QWidget* window) {
  std::vector<TextSlot> texts;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!Translatable(widget)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      texts.push_back({button->objectName(), [button] { return button->text(); },
                       [button](const QString& text) { button->setText(text); }});
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      texts.push_back({label->objectName(), [label] { return label->text(); },
                       [label](const QString& text) { label->setText(text); }});
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      texts.push_back({group->objectName(), [group] { return group->title(); },
                       [group](const QString& text) { group->setTitle(text); }});
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
      texts.push_back({menu->objectName(), [menu] { return menu->title(); },
                       [menu](const QString& text) { menu->setTitle(text); }});
    } else if (auto* dialog = qobject_cast<QFileDialog*>(widget)) {
      texts.push_back({dialog->objectName(), [dialog] { return dialog->windowTitle(); },
                       [dialog](const QString& text) { dialog->setWindowTitle(text); }});
    } else if (auto* bar = qobject_cast<QStatusBar*>(widget)) {
      // Only labels directly under the bar count, numbered in child order; the second such label
      // gets "<bar>.Panels[1]".
      const QList<QLabel*> panels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
      for (int i = 0; i < panels.size(); ++i) {
        QLabel* panel = panels[i];
        texts.push_back({bar->objectName() + QStringLiteral(".Panels[%1]").arg(i), [panel] { return panel->text(); },
                         [panel](const QString& text) { panel->setText(text); }});
      }
    } else if (qobject_cast<QTreeView*>(widget) || qobject_cast<QTableView*>(widget)) {
      AddHeaderColumns(texts, static_cast<QAbstractItemView*>(widget));
    }
    // A tab page is named by the page widget; its text is the tab's.
    if (auto* tabs =
            qobject_cast<QTabWidget*>(widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr)) {
      const int index = tabs->indexOf(widget);
      if (index >= 0) {
        texts.push_back({widget->objectName(), [tabs, widget] { return tabs->tabText(tabs->indexOf(widget)); },
                         [tabs, widget](const QString& text) { tabs->setTabText(tabs->indexOf(widget), text); }});
      }
    }
  }
  for (QAction* action : window->findChildren<QAction*>()) {
    // Separators carry no text. An action that opens a submenu is skipped, leaving that text to
    // the QMenu title slot above.
    if (!Translatable(action) || action->isSeparator() || action->menu()) continue;
    texts.push_back({action->objectName(), [action] { return action->text(); },
                     [action](const QString& text) { action->setText(text); }});
  }
  return texts;
}

}  // namespace

void TLngINISupp::FillMissing(QWidget* window, const QString& section) const {
  TIniFile ini(fileName_);
  bool changed = false;
  auto fill = [&](const QString& key, const QString& text) {
    // Empty texts are not written, and an existing key is never overwritten, so translated entries
    // survive.
    if (text.isEmpty() || ini.ValueExists(section, key)) return;
    ini.WriteString(section, key, ToFileText(text));
    changed = true;
  };
  fill(kCaption, window->windowTitle());
  for (const TextSlot& slot : CollectSlots(window)) fill(slot.key, slot.get());
  if (changed) ini.Save();  // a read-only file just keeps the design texts out of it
}

// Keys are compared without regard to case, and each slot takes the first key that matches. Slots
// with no key in the section keep their current text.
void TLngINISupp::Apply(QWidget* window, const QString& section) const {
  const TIniFile ini(fileName_);
  const QStringList keys = ini.ReadSection(section);
  for (const TextSlot& slot : CollectSlots(window)) {
    for (const QString& key : keys) {
      if (key.compare(slot.key, Qt::CaseInsensitive) != 0) continue;
      slot.set(FromFileText(ini.ReadString(section, key, QStringLiteral("ERROR"))));
      break;
    }
  }
}

void TLngINISupp::ApplyCaption(QWidget* window, const QString& section) const {
  const TIniFile ini(fileName_);
  window->setWindowTitle(FromFileText(ini.ReadString(section, kCaption, QStringLiteral("ERROR"))));
}

void TranslateWindow(QWidget* window, const QString& className) {
  const TKAPILanguage* language = TLocalization::Instance().Selected();
  if (!language) return;
  const TLngINISupp translator(language->fileName);
  // Filling first puts each collected non-empty text into the file, so Apply finds a key for it.
  // If the file cannot be written, Apply still sets what the file already holds.
  translator.FillMissing(window, className);
  translator.Apply(window, className);
}

void TranslateWindowCaption(QWidget* window, const QString& className) {
  const TKAPILanguage* language = TLocalization::Instance().Selected();
  if (!language) return;
  TLngINISupp(language->fileName).ApplyCaption(window, className);
}

}  // namespace kestrum
