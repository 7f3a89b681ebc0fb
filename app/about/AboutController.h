// The About window's behaviour: fills the pages from the branding, the version and the
// component list, and adds or removes components of the user's hive.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "about/AboutView.h"

namespace kestrum {

class TKAPIServices;

class AboutController {
 public:
  // localText: the localised text of a key, or the fallback when the language lacks it.
  using LocalText = std::function<QString(const QString& key, const QString& fallback)>;

  AboutController(AboutView& view, TKAPIServices& services, LocalText localText);

  void Show();
  void SelectComponent(int row);  // -1: nothing selected
  void AddComponent();
  void RemoveComponent();

  // "1.3.109 (Beta)"
  static QString VersionText();
  // The running system's name and version, with its kernel.
  static QString SystemText();

 private:
  void ShowComponents();
  void InstallFile(const QString& file);
  QString AppName() const;

  AboutView& view_;
  TKAPIServices& services_;
  LocalText localText_;
  std::vector<int> rowToComponent_;  // rows list only visible components
  int selected_ = -1;
};

}  // namespace kestrum
