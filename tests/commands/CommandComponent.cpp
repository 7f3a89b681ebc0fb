// A component that, once the program is up, adds the command "KestrumTest.Hello" with itself
// as target and puts it into the main menu. Executions and status queries are reported through
// LogMessage, with the kind of context they were given.
#include "kapi/Component.h"
#include "tlb/KAPI.h"

namespace {

// Set in OnLoad and cleared in OnUnload, and Log and OnInit go through it, so both work only
// between those two calls.
kapi::ComPtr<IKAPIServices> g_services;

void Log(const std::u16string& line) {
  const kapi::BStr text(line);
  kapi::Check(g_services->LogMessage(text.Get()));
}

// The general interface is checked before the contact one, so an object answering to both reports
// "general", and a null context gives "none".
std::u16string ContextKind(IKAPICommandContext* context) {
  if (!context) return u"none";
  if (kapi::QueryAs<IKAPIGeneralContext>(context)) return u"general";
  if (kapi::QueryAs<IKAPIContactContext>(context)) return u"contact";
  return u"other";
}

class HelloTarget final : public kapi::Object<IKAPICommandTarget> {
 public:
  // Logs the command ID together with the kind of context, and Guard turns a failing LogMessage
  // into a returned HRESULT.
  HRESULT OnExecute(BSTR id, IKAPICommandContext* context) override {
    return kapi::Guard([&] { Log(u"OnExecute " + std::u16string(kapi::View(id)) + u" " + ContextKind(context)); });
  }
  // Reports the command enabled and visible for any ID and context.
  HRESULT OnQueryStatus(BSTR, IKAPICommandContext*, std::int32_t* status) override {
    *status = kcsEnabled | kcsVisible;
    return S_OK;
  }
};

class CommandComponent final : public kapi::Object<IKAPIComponent> {
 public:
  HRESULT OnLoad(IKAPIServices* services) override {
    g_services = services;
    return S_OK;
  }
  HRESULT get_RequiredAPIVersion(std::int32_t* value) override {
    *value = 109;
    return S_OK;
  }
  // The command must be added before the menu entry, because the menu finds the command by its ID
  // and adds nothing for an unknown one. Position -1 appends at the end of the main menu.
  HRESULT OnInit() override {
    return kapi::Guard([&] {
      kapi::ComPtr<IKAPICommands> commands;
      kapi::Check(g_services->get_Commands(commands.Out()));
      kapi::ComPtr<IKAPICommand> command;
      kapi::Check(commands->AddCommand(kapi::BStr(u"KestrumTest.Hello").Get(), kapi::BStr(u"Say Hello").Get(),
                                       kapi::BStr(u"Says hello").Get(), 0, VARIANT_FALSE,
                                       kapi::Make<HelloTarget>().Get(), command.Out()));
      kapi::ComPtr<IKAPIMenus> menus;
      kapi::Check(g_services->get_Menus(menus.Out()));
      // The VARIANT only borrows main's string, which outlives get_Item, so it is never cleared.
      VARIANT index;
      index.vt = VT_BSTR;
      const kapi::BStr main(u"Kestrum.Main");
      index.bstrVal = main.Get();
      kapi::ComPtr<IKAPIMenu> menu;
      kapi::Check(menus->get_Item(index, menu.Out()));
      kapi::Check(menu->AddCommand(kapi::BStr(u"KestrumTest.Hello").Get(), -1));
      Log(u"OnInit");
    });
  }
  HRESULT OnUnload() override {
    g_services = nullptr;
    return S_OK;
  }
};

}  // namespace

KAPI_DECLARE_COMPONENT(u"KestrumTest.Commands", CommandComponent)
