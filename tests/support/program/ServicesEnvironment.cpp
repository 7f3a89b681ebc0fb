/*
 * Sets up the one services object of a test binary: a temporary home for XDG configuration and
 * data, the loaded components, English, then the binary's prepare hook. The static instance_ is
 * set only after the hook has run and cleared before the object is released, so Services() may be
 * called only between SetUp and TearDown.
 */
#include "support/program/ServicesEnvironment.h"

#include "core/Localization.h"
#include "core/Paths.h"

namespace kestrum::test {

TKAPIServices* ServicesEnvironment::instance_ = nullptr;

ServicesEnvironment::ServicesEnvironment(Hook prepare, Hook release)
    : prepare_(std::move(prepare)), release_(std::move(release)) {}

void ServicesEnvironment::SetUp() {
  home_ = std::make_unique<QTemporaryDir>();
  // Both XDG variables are set before the services object is made, so anything it writes lands in
  // the temporary folder.
  qputenv("XDG_CONFIG_HOME", home_->filePath(QStringLiteral("config")).toUtf8());
  qputenv("XDG_DATA_HOME", home_->filePath(QStringLiteral("data")).toUtf8());
  services_ = kapi::Make<TKAPIServices>();
  services_->LoadComponents();
  TLocalization& language = TLocalization::Instance();
  language.ScanLanguages(Paths::ProgramDir());
  language.ChooseLanguage(QStringLiteral("0x09"), 9);
  if (prepare_) prepare_(*services_);
  instance_ = services_.Get();
}

void ServicesEnvironment::TearDown() {
  if (release_ && services_) release_(*services_);
  // Cleared before releasing the object, so Services() may not be called after tear-down.
  instance_ = nullptr;
  services_ = nullptr;
}

TKAPIServices& ServicesEnvironment::Services() { return *instance_; }

TKAPIServices& Services() { return ServicesEnvironment::Services(); }

}  // namespace kestrum::test
