// Translates a window from its section of the language file. The section is the window's class
// name; each component is found by its objectName. The texts a window shows at design time are
// written into the file where they are missing, so the file collects every window's texts.
// Components named "spc_..." are filled by the program at run time and are never touched.
//
// Kinds of component and the text each carries: buttons, check boxes, radio buttons and tool
// buttons (text), labels (text), group boxes (title), tab pages (their tab's text), menus (title),
// actions and menu items (text), file dialogs (window title), status-bar panels (the labels of a
// status bar, key "<bar>.Panels[i]") and header columns of tree and table views (key
// "<view>.Columns[i]").
#pragma once

#include <QString>

class QWidget;

namespace kestrum {

class TLngINISupp {
 public:
  explicit TLngINISupp(QString fileName) : fileName_(std::move(fileName)) {}

  // Writes the window's current texts under the keys that are missing; a file that cannot be
  // written stays as it is.
  void FillMissing(QWidget* window, const QString& section) const;
  // Sets the texts of the components the section names.
  void Apply(QWidget* window, const QString& section) const;
  // Sets the window caption from "Caption" ("ERROR" when missing).
  void ApplyCaption(QWidget* window, const QString& section) const;

 private:
  QString fileName_;
};

// Both translation steps with the selected language, run when a window is created (nothing
// happens when no language is selected). The caption follows after the window's own set-up.
void TranslateWindow(QWidget* window, const QString& className);
void TranslateWindowCaption(QWidget* window, const QString& className);

}  // namespace kestrum
