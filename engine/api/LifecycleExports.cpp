// Init and Quit: the singletons are made in dependency order and destroyed in that order too.
#include "engine/api/EngineState.h"
#include "engine/api/ExportNames.h"
#include "engine/api/Vossa.h"

using namespace Pellora::HapticRenderer;
using namespace Pellora::HapticRenderer::Api;

// Every listed name is a declared export.
#define VOSSA_DECLARED(name) static_assert(sizeof(&::name) != 0, #name);
VOSSA_EXPORT_NAMES(VOSSA_DECLARED)
#undef VOSSA_DECLARED

extern "C" {

bool Init()
{
    return Guarded(false, [] {
        if (g_materialManager == nullptr)
            g_materialManager = new HMaterialManager();
        if (g_bodyTreeManager == nullptr)
            g_bodyTreeManager = new BodyTreeManager(*g_materialManager);
        if (g_eventManager == nullptr)
            g_eventManager = new HapticEventManager(*g_bodyTreeManager);
        return true;
    });
}

void Quit()
{
    Guarded(kNothing, [] {
        if (g_materialManager != nullptr)
            g_materialManager->Clear();
        delete g_materialManager;
        g_materialManager = nullptr;
        delete g_bodyTreeManager;
        g_bodyTreeManager = nullptr;
        if (g_eventManager != nullptr) {
            g_eventManager->ClearActiveEvents();
            g_eventManager->ClearInactiveEvents();
        }
        delete g_eventManager;
        g_eventManager = nullptr;
        g_frameScratch = HapticFrame();
    });
}

} // extern "C"
