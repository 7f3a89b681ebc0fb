// The main window's commands and menus as the program builds them, without the window: an
// action list, the five menus, the command set on a services object, and a picture resolver
// that knows a few pictures.
#pragma once

#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>

#include <string>
#include <vector>

#include "commands/CommandSet.h"
#include "commands/MainMenus.h"
#include "commands/TActionList.h"
#include "kapi/QtString.h"
#include "plugins/KAPIServices.h"
#include "support/IsolatedHome.h"

namespace kestrum::test {

// Icon-set images 0..39 and the one bitmap handle 7 exist.
inline QIcon FakePicture(std::uint32_t bitmap, bool internal) {
  // Any other value throws kapi::Error with E_INVALIDARG, which makes AddCommand and AddNewMenu
  // fail, as in the picture tests where 99 and 40 are refused.
  if (internal ? bitmap >= 40 : bitmap != 7) throw kapi::Error("no such picture", E_INVALIDARG);
  QPixmap pixmap(16, 16);
  // Internal pictures are green and bitmap handles red, so the two sources can be told apart on
  // screen.
  pixmap.fill(internal ? Qt::green : Qt::red);
  return QIcon(pixmap);
}

// The VARIANT borrows the BStr's string without owning it, so the BStr must outlive every use, and
// the VARIANT must not be cleared.
inline VARIANT ByID(const kapi::BStr& id) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = id.Get();
  return v;
}

// Positions travel as VT_I4; the lookup tests show that a 16-bit VT_I2 value is not taken as a
// position.
inline VARIANT ByPosition(std::int32_t position) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = position;
  return v;
}

// A command target whose status the test sets; it records what it was asked to do.
class RecordingTarget final : public kapi::Object<IKAPICommandTarget> {
 public:
  HRESULT OnExecute(BSTR id, IKAPICommandContext* context) override {
    // When failExecute is set, the target records nothing and returns the failure text through
    // Guard.
    if (failExecute) return kapi::Guard([] { throw kapi::Error("the target broke"); });
    executed.push_back(kapi::ToQString(id));
    contexts.emplace_back(context);
    return S_OK;
  }
  HRESULT OnQueryStatus(BSTR, IKAPICommandContext*, std::int32_t* value) override {
    *value = status;
    return S_OK;
  }
  // Enabled and visible by default; tests change it before a menu opens or a command runs.
  std::int32_t status = kcsEnabled | kcsVisible;
  bool failExecute = false;
  std::vector<QString> executed;
  // Kept as ComPtr so each context stays alive after OnExecute returns, for the test to compare
  // pointers.
  std::vector<kapi::ComPtr<IKAPICommandContext>> contexts;
};

class CommandsFixture : public ::testing::Test {
 protected:
  // The picture resolver and error reporter are set before anything is built. The menus object
  // goes to the services before the main menus are built into it, and the command set is made
  // last, over the action list the menus have filled.
  CommandsFixture() {
    list_.ImageResolver = &FakePicture;
    list_.ReportError = [this](const QString& message) { errors_.push_back(message); };
    menus_ = kapi::Make<TKAPIMenus>();
    services_->SetMenus(menus_.Get());
    m_ = BuildMainMenus(list_, *menus_, nullptr, &window_, QStringLiteral("Kestrum"),
                        MainMenuTitle(QStringLiteral("Kestrum")));
    set_ = CreateCommandSet(*services_, list_);
  }

  kapi::ComPtr<IKAPICommand> Item(VARIANT index) {
    kapi::ComPtr<IKAPICommand> command;
    kapi::Check(set_.Commands->get_Item(index, command.Out()));
    return command;
  }
  kapi::ComPtr<IKAPICommand> Item(const char16_t* id) { return Item(ByID(kapi::BStr(id))); }
  kapi::ComPtr<IKAPIMenu> Menu(const char16_t* id) {
    kapi::ComPtr<IKAPIMenu> menu;
    kapi::Check(menus_->get_Item(ByID(kapi::BStr(id)), menu.Out()));
    return menu;
  }
  kapi::ComPtr<IKAPICommand> Add(const char16_t* id, IKAPICommandTarget* target = nullptr, std::uint32_t bitmap = 0,
                                 bool internal = false) {
    kapi::ComPtr<IKAPICommand> command;
    kapi::Check(set_.Commands->AddCommand(kapi::BStr(id).Get(), kapi::BStr(u"Caption").Get(),
                                          kapi::BStr(u"Description").Get(), bitmap, ToVariantBool(internal), target,
                                          command.Out()));
    return command;
  }
  // Emitting aboutToShow runs the updates a menu does when it opens, without showing it.
  static void Open(QMenu* menu) { emit menu->aboutToShow(); }

  // Declared first, so it is built before the other members and destroyed after them.
  IsolatedHome home_;
  QWidget window_;
  TActionList list_;
  // Made in its own initializer, so the constructor body can already use it.
  kapi::ComPtr<TKAPIServices> services_ = kapi::Make<TKAPIServices>();
  kapi::ComPtr<TKAPIMenus> menus_;
  TMainMenus m_;
  TCommandSet set_;
  std::vector<QString> errors_;
};

}  // namespace kestrum::test
