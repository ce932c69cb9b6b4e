/*
 * Defines the engine singletons, which stay null until Init creates them, and the shared frame
 * scratch.
 */
#include "engine/api/EngineState.h"

namespace Pellora::HapticRenderer::Api {

HMaterialManager* g_materialManager = nullptr;
BodyTreeManager* g_bodyTreeManager = nullptr;
HapticEventManager* g_eventManager = nullptr;
HapticFrame g_frameScratch;

} // namespace Pellora::HapticRenderer::Api
