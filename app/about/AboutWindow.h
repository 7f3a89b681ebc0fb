// Opens the About window ("Kestrum.About"): modal to the application, without a nested event
// loop; the window and its controller go when it closes.
#pragma once

class QWidget;

namespace kestrum {

class TAboutForm;
class TKAPIServices;
class WindowGeometryStore;

TAboutForm* ShowAboutWindow(TKAPIServices& services, WindowGeometryStore* geometryStore, QWidget* parent = nullptr);

}  // namespace kestrum
