// What the About window controller asks of its window.
#pragma once

#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

namespace kestrum {

struct ComponentRow {
  QString Name;
  bool Loaded = false;
};

class AboutView {
 public:
  virtual ~AboutView() = default;

  virtual void ShowCaption(const QString& text) = 0;
  virtual void ShowLogo(const QPixmap& logo) = 0;  // null: no logo
  virtual void ShowName(const QString& text) = 0;
  virtual void ShowVersion(const QString& text) = 0;
  virtual void ShowSystem(const QString& text) = 0;
  virtual void ShowAboutInfo(const QString& text) = 0;  // empty hides it
  virtual void ShowComponentsIntro(const QString& text) = 0;
  virtual void ShowComponents(const std::vector<ComponentRow>& rows) = 0;
  virtual void ShowDescription(const QString& text) = 0;
  virtual void EnableRemove(bool enabled) = 0;

  // Non-blocking questions: the answer comes through the callback, never from a nested loop.
  virtual void ChooseComponentFile(const QString& title, std::function<void(const QString& file)> chosen) = 0;
  virtual void Confirm(const QString& question, std::function<void()> yes) = 0;
  virtual void ShowInformation(const QString& text) = 0;
  virtual void ShowError(const QString& text) = 0;
};

}  // namespace kestrum
