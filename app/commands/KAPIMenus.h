// Menus as plugins see them: one container per menu of the main window (the menu bar or a
// pop-up menu), and the ordered list of registered containers.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

#include "kapi/Kapi.h"
#include "tlb/KAPI.h"

namespace kestrum {

class TActionList;
class TKAPIMenus;

class TKAPIMenuContainer final : public kapi::Object<IKAPIMenu> {
 public:
  // menu is a QMenu or a QMenuBar of the main window (not owned). A menu bar is shown only
  // while it has entries. menus registers submenus made here; both it and list must outlive
  // this object (the program keeps them to the end).
  TKAPIMenuContainer(QWidget* menu, const QString& id, const QString& description, TActionList& list,
                     TKAPIMenus& menus);

  QWidget* Menu() const { return menu_.data(); }
  const QString& ID() const { return id_; }

  HRESULT get_ID(BSTR* value) override;
  HRESULT get_Description(BSTR* value) override;
  HRESULT AddCommand(BSTR commandID, std::int32_t position) override;
  HRESULT AddNewMenu(BSTR id, BSTR text, BSTR description, std::uint32_t bitmap, VARIANT_BOOL internalBitmap,
                     std::int32_t position) override;

 private:
  QWidget& Live() const;
  void Insert(QAction* item, std::int32_t position);

  QPointer<QWidget> menu_;
  QString id_;
  QString description_;
  TActionList& list_;
  TKAPIMenus& menus_;
};

class TKAPIMenus final : public kapi::Object<IKAPIMenus> {
 public:
  HRESULT get_Item(VARIANT index, IKAPIMenu** value) override;
  HRESULT get_Count(std::int32_t* value) override;
  HRESULT Add(IKAPIMenu* menu) override;

  // Program side: a container for menu, registered at the end of the list.
  kapi::ComPtr<TKAPIMenuContainer> Register(QWidget* menu, const QString& id, TActionList& list);

 private:
  std::vector<kapi::ComPtr<IKAPIMenu>> menus_;
};

// Runs the update handlers of the commands a pop-up menu shows, each time it opens.
void UpdateCommandsWhenShown(QWidget* menu);

}  // namespace kestrum
