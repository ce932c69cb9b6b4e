#pragma once
// The transients of a material's perception in a time window. The library keeps two functions
// of this with plain names that it does not export; their work is done here, on a given registry.
#include "engine/materials/HMaterialManager.h"

namespace Pellora::HapticRenderer::Api {

// The number of transients in the window; 0 without a registry, -1 for an unknown id or a
// material without that perception.
inline int CountMaterialTransients(const HMaterialManager* registry, int id, int perception, double start,
                                   double duration)
{
    if (registry == nullptr)
        return 0;
    const HMaterial* material = registry->GetMaterial(id);
    const Perception* p = material ? material->GetPerception(perception) : nullptr;
    return p ? p->CountTransients(start, duration) : -1;
}

// Fills the four arrays of `capacity` elements with the transients of the window and answers
// what the perception answered (false for no room, a missing array or no melody); false, the
// arrays untouched, without a registry, for an unknown id or a material without the perception.
inline bool GetMaterialTransients(const HMaterialManager* registry, int id, int perception, double start,
                                  double duration, int capacity, double* times, double* amplitudes,
                                  double* frequencies, int* types)
{
    const HMaterial* material = registry ? registry->GetMaterial(id) : nullptr;
    const Perception* p = material ? material->GetPerception(perception) : nullptr;
    return p && p->GetTransients(start, duration, capacity, times, amplitudes, frequencies, types, nullptr, nullptr);
}

} // namespace Pellora::HapticRenderer::Api

// With plain names but not exported: nothing outside the library calls them.
extern "C" {
int CountMaterialTransients(int id, int perception, double start, double duration);
bool GetMaterialTransients(int id, int perception, double start, double duration, int capacity, double* times,
                           double* amplitudes, double* frequencies, int* types);
}
