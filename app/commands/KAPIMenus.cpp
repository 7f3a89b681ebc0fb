/*
 * Exposes the main window's menus to plugins. Each container holds one QMenu or QMenuBar by
 * QPointer. It inserts either commands, which are the actions themselves, or new submenus at a
 * given position. Each new submenu is registered as a further container in the shared TKAPIMenus
 * list. The program registers its own menus through Register. The list is searched by position or
 * by ID.
 */
#include "commands/KAPIMenus.h"

#include <QMenu>
#include <QMenuBar>

#include "commands/TActionList.h"
#include "commands/TKestrumAction.h"
#include "kapi/QtString.h"

namespace kestrum {

namespace {

void ShowBarWhenFilled(QWidget* menu) {
  // Only a menu bar is affected: it stays hidden while empty. For a pop-up menu the cast fails and
  // nothing changes.
  if (auto* bar = qobject_cast<QMenuBar*>(menu)) bar->setVisible(!bar->actions().isEmpty());
}

}  // namespace

void UpdateCommandsWhenShown(QWidget* menu) {
  auto* popup = qobject_cast<QMenu*>(menu);
  if (!popup) return;
  // Tied to the popup's lifetime; at each opening, every command the menu holds refreshes itself,
  // while plain actions and submenu entries are skipped.
  QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
    for (QAction* action : popup->actions())
      if (auto* command = qobject_cast<TKestrumAction*>(action)) command->Update();
  });
}

TKAPIMenuContainer::TKAPIMenuContainer(QWidget* menu, const QString& id, const QString& description, TActionList& list,
                                       TKAPIMenus& menus)
    : menu_(menu), id_(id), description_(description), list_(list), menus_(menus) {
  ShowBarWhenFilled(menu);
}

QWidget& TKAPIMenuContainer::Live() const {
  // The widget may be deleted while a plugin still holds the container; the QPointer then reads
  // null.
  if (!menu_) throw kapi::Error("The menu " + id_.toStdString() + " no longer exists");
  return *menu_;
}

void TKAPIMenuContainer::Insert(QAction* item, std::int32_t position) {
  QWidget& menu = Live();
  const auto items = menu.actions();
  // Valid positions run from -1 to the item count. Example with 3 items: 0 inserts first, 3 or -1
  // appends, and 4 or -2 raises.
  if (position < -1 || position > items.size())
    throw kapi::Error("Menu position " + std::to_string(position) + " is outside the menu", E_INVALIDARG);
  // A null "before" action makes insertAction append; otherwise the item goes in front of the item
  // now at that position.
  menu.insertAction(position == -1 || position == items.size() ? nullptr : items.at(position), item);
  // Checked again after inserting, so a bar becomes visible with its first entry.
  ShowBarWhenFilled(&menu);
}

HRESULT TKAPIMenuContainer::get_ID(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(id_, value); });
}

HRESULT TKAPIMenuContainer::get_Description(BSTR* value) {
  return kapi::Guard([&] { kapi::Return(description_, value); });
}

HRESULT TKAPIMenuContainer::AddCommand(BSTR commandID, std::int32_t position) {
  return kapi::Guard([&] {
    // The item is the action itself: it shows the action's caption and picture, follows its
    // enabled and visible state and executes it when chosen.
    if (TKestrumAction* action = list_.FindCommand(kapi::ToQString(commandID))) Insert(action, position);
  });
}

HRESULT TKAPIMenuContainer::AddNewMenu(BSTR id, BSTR text, BSTR description, std::uint32_t bitmap,
                                       VARIANT_BOOL internalBitmap, std::int32_t position) {
  return kapi::Guard([&] {
    QWidget& parent = Live();
    const bool internal = FromVariantBool(internalBitmap);
    QIcon icon;
    const bool hasImage = internal || bitmap != 0;
    // The picture is resolved first, so a picture that cannot be found raises before any submenu
    // exists.
    if (hasImage) icon = list_.ResolveImage(bitmap, internal);
    auto* submenu = new QMenu(kapi::ToQString(text), &parent);
    submenu->setObjectName(kapi::ToQString(id));
    // The icon is stored in the list's images and read back by its new index.
    if (hasImage) submenu->menuAction()->setIcon(list_.Image(list_.AddImage(icon)));
    try {
      // On a bad position the submenu is deleted before the error is rethrown, so nothing is left
      // under the parent.
      Insert(submenu->menuAction(), position);
    } catch (...) {
      delete submenu;
      throw;
    }
    // New submenus get the same refresh on opening as registered menus, and are added at the end
    // of the shared list, where plugins can find them by ID.
    UpdateCommandsWhenShown(submenu);
    auto container =
        kapi::Make<TKAPIMenuContainer>(submenu, kapi::ToQString(id), kapi::ToQString(description), list_, menus_);
    kapi::Check(menus_.Add(container.Get()));
  });
}

HRESULT TKAPIMenus::get_Item(VARIANT index, IKAPIMenu** value) {
  return kapi::Guard([&] {
    // Cleared first, so an index of any other VARIANT type, or a failed lookup, yields nil.
    kapi::OutSlot(value) = nullptr;
    if (index.vt == VT_I4) {
      // Unlike the commands collection, an out-of-range position raises here instead of yielding
      // nil.
      if (index.lVal < 0 || static_cast<std::size_t>(index.lVal) >= menus_.size())
        throw kapi::Error("Menu index " + std::to_string(index.lVal) + " is outside the list", E_INVALIDARG);
      kapi::Return(menus_[static_cast<std::size_t>(index.lVal)], value);
    } else if (index.vt == VT_BSTR) {
      kapi::ComPtr<IKAPIMenu> found;
      // The loop does not stop at the first match, so with duplicate IDs the last registered
      // container wins.
      for (const auto& menu : menus_) {
        kapi::BStr id;
        kapi::Check(menu->get_ID(id.Out()));
        if (kapi::View(id.Get()) == kapi::View(index.bstrVal)) found = menu;
      }
      kapi::Return(found, value);
    }
  });
}

HRESULT TKAPIMenus::get_Count(std::int32_t* value) {
  return kapi::Guard([&] { kapi::Return(static_cast<std::int32_t>(menus_.size()), value); });
}

HRESULT TKAPIMenus::Add(IKAPIMenu* menu) {
  return kapi::Guard([&] {
    if (!menu) throw kapi::Error("Cannot register a nil menu", E_INVALIDARG);
    menus_.emplace_back(menu);
  });
}

kapi::ComPtr<TKAPIMenuContainer> TKAPIMenus::Register(QWidget* menu, const QString& id, TActionList& list) {
  // Containers the program registers have an empty description.
  auto container = kapi::Make<TKAPIMenuContainer>(menu, id, QString(), list, *this);
  UpdateCommandsWhenShown(menu);
  kapi::Check(Add(container.Get()));
  return container;
}

}  // namespace kestrum
