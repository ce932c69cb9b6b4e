#include "engine/api/EngineState.h"

namespace Pellora::HapticRenderer::Api {

BodyTreeManager* g_bodyTreeManager = nullptr;
HapticFrame g_frameScratch;

} // namespace Pellora::HapticRenderer::Api
