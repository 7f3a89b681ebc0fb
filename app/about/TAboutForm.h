// "About": the program's logo, name, version, system and branding text on one page, the
// installed components on the other.
#pragma once

#include <memory>

#include "about/AboutView.h"
#include "widgets/TLocalForm.h"

namespace Ui {
class TAboutForm;
}

namespace kestrum {

// Implements AboutView so the controller drives it without knowing the widgets.
class TAboutForm final : public TLocalForm, public AboutView {
  Q_OBJECT

 public:
  // Passed to TLocalForm as the form's name, together with the geometry store.
  static constexpr const char* kFormName = "TAboutForm";

  explicit TAboutForm(WindowGeometryStore* geometryStore, QWidget* parent = nullptr);
  // Declared here and defaulted in the .cpp, where Ui::TAboutForm is complete, as unique_ptr needs
  // for destroying ui_.
  ~TAboutForm() override;

  void ShowCaption(const QString& text) override;
  void ShowLogo(const QPixmap& logo) override;
  void ShowName(const QString& text) override;
  void ShowVersion(const QString& text) override;
  void ShowSystem(const QString& text) override;
  void ShowAboutInfo(const QString& text) override;
  void ShowComponentsIntro(const QString& text) override;
  void ShowComponents(const std::vector<ComponentRow>& rows) override;
  void ShowDescription(const QString& text) override;
  void EnableRemove(bool enabled) override;
  void ChooseComponentFile(const QString& title, std::function<void(const QString&)> chosen) override;
  void Confirm(const QString& question, std::function<void()> yes) override;
  void ShowInformation(const QString& text) override;
  void ShowError(const QString& text) override;

 signals:
  void componentSelected(int row);  // -1 when nothing is selected
  // Emitted by the Add and Remove buttons.
  void addRequested();
  void removeRequested();

 private:
  // Built from the uic header in the constructor; owned, and freed with the form.
  std::unique_ptr<Ui::TAboutForm> ui_;
};

}  // namespace kestrum
