/*
 * Drives the About window through the AboutView interface: Show fills the caption, logo, name,
 * version, system line and branding text from the services' branding data, then lists the
 * components. Only visible components are listed, so rowToComponent_ maps each view row back to
 * its index in services_.Components(), and selected_ holds the chosen index or -1. Every rebuild
 * of the list clears that map and the selection, and installing or removing a component rebuilds
 * it. Questions to the user go through view callbacks, so installing and removing finish only when
 * the answer comes.
 */
#include "about/AboutController.h"

#include <QBitmap>
#include <QImage>
#include <QSysInfo>

#include "plugins/KAPIServices.h"

namespace kestrum {

namespace {

// Fills each "%s" of a message, in order.
QString FillIn(QString text, const QStringList& values) {
  // Searching on from just past the inserted value leaves a value that itself contains "%s" alone;
  // with "%s is not valid for %s." and {"a.so", "App"}, the first hit is at 0, at becomes 4, and
  // the next search finds the second "%s". Spare values are dropped, spare "%s" stay.
  int at = 0;
  for (const QString& value : values) {
    at = text.indexOf(QLatin1String("%s"), at);
    if (at < 0) break;
    text.replace(at, 2, value);
    at += static_cast<int>(value.size());
  }
  return text;
}

}  // namespace

AboutController::AboutController(AboutView& view, TKAPIServices& services, LocalText localText)
    : view_(view), services_(services), localText_(std::move(localText)) {}

QString AboutController::VersionText() {
  return QStringLiteral("%1.%2.%3 (%4)")
      .arg(KAPI_MAJOR_VERSION)
      .arg(KAPI_MINOR_VERSION)
      .arg(KAPI_BUILD_NUMBER)
      .arg(QString::fromUtf16(KAPI_RELEASE_STATE));
}

QString AboutController::SystemText() {
  return QStringLiteral("%1 (%2 %3)")
      .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString AboutController::AppName() const {
  return services_.Branding() ? services_.Branding()->Data().AppName : QString();
}

void AboutController::Show() {
  // Without a branding service a default TBrandingData is used, so the logo, name and info come
  // out empty.
  const TBrandingData branding = services_.Branding() ? services_.Branding()->Data() : TBrandingData();
  view_.ShowCaption(localText_(QStringLiteral("SAbout"), QStringLiteral("About")) + QLatin1Char(' ') + AppName());
  QPixmap logo;
  if (!branding.AboutLogo.File.isEmpty()) {
    // The path is joined with no separator added, so ProgramFolder() must end in one.
    QImage image(services_.ProgramFolder() + QStringLiteral("Branding/") + branding.AboutLogo.File);
    if (!image.isNull()) {
      logo = QPixmap::fromImage(image);
      // A transparent logo takes its bottom-left pixel as the see-through colour.
      if (branding.AboutLogo.Transparent && !image.hasAlphaChannel())
        logo.setMask(logo.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    }
  }
  view_.ShowLogo(logo);
  view_.ShowName(branding.AppLongName);
  view_.ShowVersion(localText_(QStringLiteral("SVersion"), QStringLiteral("Version")) + QLatin1Char(' ') +
                    VersionText());
  view_.ShowSystem(SystemText());
  view_.ShowAboutInfo(branding.AboutInfo);
  view_.ShowComponentsIntro(QStringLiteral("Below is a list of installed components on your %1 system. Components "
                                           "allow you to extend the functionality of %1.")
                                .arg(AppName()));
  ShowComponents();
}

void AboutController::ShowComponents() {
  std::vector<ComponentRow> rows;
  // Cleared first so the map's rows line up with the rows about to be shown.
  rowToComponent_.clear();
  const auto& components = services_.Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (!components[i].Visible) continue;
    rows.push_back({components[i].Name, components[i].LoadStatus == lsLoaded});
    rowToComponent_.push_back(static_cast<int>(i));
  }
  view_.ShowComponents(rows);
  // The rebuilt list has no selection, so the description and Remove button are reset to match.
  SelectComponent(-1);
}

void AboutController::SelectComponent(int row) {
  // Maps a view row to a component index: with components 0 and 2 visible and 1 hidden, row 1
  // gives 2, while -1 or a row past the end gives -1.
  selected_ = row >= 0 && static_cast<std::size_t>(row) < rowToComponent_.size() ? rowToComponent_[row] : -1;
  if (selected_ < 0) {
    view_.ShowDescription(QString());
    view_.EnableRemove(false);
    return;
  }
  const TKAPIComponent& component = services_.Components()[static_cast<std::size_t>(selected_)];
  // A component waiting for a newer host shows that instead of its own description.
  view_.ShowDescription(component.LoadStatus == lsNeedsNewerHost
                            ? QStringLiteral("This component requires a more recent version of %1").arg(AppName())
                            : component.Description);
  view_.EnableRemove(component.Removable);
}

void AboutController::AddComponent() {
  view_.ChooseComponentFile(localText_(QStringLiteral("SComponentFormTitle"), QStringLiteral("Choose a Component")),
                            [this](const QString& file) {
                              if (!file.isEmpty()) InstallFile(file);
                            });
}

void AboutController::InstallFile(const QString& file) {
  const QString progID = TKAPIServices::FindComponentProgID(file);
  // An empty ProgID means the file is not taken as a component, and nothing is installed.
  if (progID.isEmpty()) {
    view_.ShowError(
        FillIn(localText_(QStringLiteral("SComponentNotValid"), QStringLiteral("%s is not a valid component for %s.")),
               {file, AppName()}));
    return;
  }
  try {
    services_.InstallComponent(progID, progID, true, true, QString(), file);
  } catch (const EKAPIComponentError& e) {
    view_.ShowError(QString::fromUtf8(e.what()));
    return;
  } catch (const std::exception&) {
    view_.ShowError(
        localText_(QStringLiteral("SComponentInstallError"), QStringLiteral("The component could not be installed.")));
    return;
  }
  ShowComponents();
  view_.ShowInformation(
      localText_(QStringLiteral("SComponentInstallSuccess"), QStringLiteral("The component has been installed.")));
}

void AboutController::RemoveComponent() {
  if (selected_ < 0) return;
  // Copied, and only its ID captured below, so the answer acts on the component selected when
  // asked even if the selection or list changes meanwhile.
  const TKAPIComponent component = services_.Components()[static_cast<std::size_t>(selected_)];
  if (!component.Removable) return;
  const QString question = FillIn(localText_(QStringLiteral("SConfirmRemoveComponent"),
                                             QStringLiteral("Are you sure you want to remove the component \"%s\"?")),
                                  {component.Name});
  // The view calls this only once the user agrees.
  view_.Confirm(question, [this, id = component.ID] {
    try {
      services_.UninstallComponent(id);
    } catch (const std::exception& e) {
      view_.ShowError(QString::fromUtf8(e.what()));
      return;
    }
    // Rebuilt to drop the removed row, which also clears the selection.
    ShowComponents();
    view_.ShowInformation(
        FillIn(localText_(QStringLiteral("SComponentRemoveSuccess"),
                          QStringLiteral("The component has been removed. It stays loaded until you restart %s.")),
               {AppName()}));
  });
}

}  // namespace kestrum
