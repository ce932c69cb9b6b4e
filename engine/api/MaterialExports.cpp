// Exports that add, update, delete and evaluate materials and hold the global intensity.
#include "engine/api/EngineState.h"
#include "engine/api/MaterialTransients.h"
#include "engine/api/Vossa.h"

using namespace Pellora::HapticRenderer;
using namespace Pellora::HapticRenderer::Api;

namespace {

// A registry query: -1.0 without a registry (the registry answers -999 for an unknown id).
template <typename Query>
double Evaluate(Query query) noexcept
{
    // The lambda takes the registry as const, so every query routed through here only reads it,
    // and whatever number the registry answers, -999 included, is returned unchanged.
    return Guarded(g_materialManager, -1.0, [&](const HMaterialManager& registry) { return query(registry); });
}

// The global intensity belongs to the registry but is reached only with the whole engine there.
HMaterialManager* RegistryWithEvents()
{
    // Having a registry is not enough here: while g_eventManager is null this yields null, and
    // both intensity exports then give their failure result.
    return g_eventManager != nullptr ? g_materialManager : nullptr;
}

} // namespace

extern "C" {

// Init runs only after the text checks pass, so AddHM(nullptr) or AddHM("") returns -1 without
// creating any singleton, while the first AddHM with real text creates them.
int AddHM(const char* text)
{
    // Init only for a text there is something to read in.
    if (text == nullptr || *text == '\0' || !Init())
        return -1;
    return Guarded(g_materialManager, -1, [&](HMaterialManager& registry) { return registry.AddMaterial(text); });
}

// UpdateHM checks in the same order as AddHM, so an empty text never triggers Init.
bool UpdateHM(int id, const char* text)
{
    if (text == nullptr || *text == '\0' || !Init())
        return false;
    // False from the registry (unknown id, unreadable text) and false from the guard look the same
    // to the caller.
    return Guarded(g_materialManager, false,
                   [&](HMaterialManager& registry) { return registry.UpdateMaterial(id, text); });
}

// DeleteHM does not call Init, so before Init or after Quit it returns false.
bool DeleteHM(int id)
{
    return Guarded(g_materialManager, false, [&](HMaterialManager& registry) { return registry.DeleteMaterial(id); });
}

// This export does not call Init either; before Init it returns -1. The amplitude and frequency
// arrays go to the registry as non-const pointers.
int AddParametricEffect(double* amplitudes, int amplitudeCount, double* frequencies, int frequencyCount,
                        double frequencyMin, double frequencyMax, const double* transients, int transientCount,
                        bool loop)
{
    return Guarded(g_materialManager, -1, [&](HMaterialManager& registry) {
        return registry.AddParametricMaterial(amplitudes, amplitudeCount, frequencies, frequencyCount, frequencyMin,
                                              frequencyMax, transients, transientCount, loop);
    });
}

double GetGlobalIntensity()
{
    // -1.0 is the failure result here, not an intensity the registry holds.
    return Guarded(RegistryWithEvents(), -1.0,
                   [](const HMaterialManager& registry) { return registry.GetGlobalIntensity(); });
}

// With no registry or no event manager the call does nothing and reports nothing.
void SetGlobalIntensity(double intensity)
{
    Guarded(RegistryWithEvents(), kNothing,
            [&](HMaterialManager& registry) { registry.SetGlobalIntensity(intensity); });
}

// The plain queries pass HDFromMaterial and true for transients. So GetVibrationAmp(id, t) gives
// the same result as GetVibrationAmpAdvanced(id, t, HDFromMaterial, true).
double GetVibrationAmp(int id, double time)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetVibrationAmp(id, HDFromMaterial, true, time); });
}

double GetVibrationAmpAdvanced(int id, double time, int hdMode, bool transients)
{
    // hdMode reaches the registry unchecked.
    return Evaluate([&](const HMaterialManager& r) { return r.GetVibrationAmp(id, hdMode, transients, time); });
}

double GetVibrationFreq(int id, double time)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetVibrationFreq(id, HDFromMaterial, true, time); });
}

double GetVibrationFreqAdvanced(int id, double time, int hdMode, bool transients)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetVibrationFreq(id, hdMode, transients, time); });
}

double GetVibrationLength(int id)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetVibrationLength(id); });
}

double GetTextureAmp(int id, double position)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetTextureAmp(id, HDFromMaterial, true, position); });
}

double GetTextureAmpAdvanced(int id, double position, int hdMode, bool transients)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetTextureAmp(id, hdMode, transients, position); });
}

double GetTextureFreq(int id, double position)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetTextureFreq(id, HDFromMaterial, true, position); });
}

double GetTextureFreqAdvanced(int id, double position, int hdMode, bool transients)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetTextureFreq(id, hdMode, transients, position); });
}

double GetTextureLength(int id)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetTextureLength(id); });
}

// Stiffness queries take no HD mode and no transient flag.
double GetStiffnessAmp(int id, double position)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetStiffnessAmp(id, position); });
}

double GetStiffnessFreq(int id, double position)
{
    return Evaluate([&](const HMaterialManager& r) { return r.GetStiffnessFreq(id, position); });
}

int CountMaterialTransients(int id, int perception, double start, double duration)
{
    // This Guarded takes only a fallback and passes g_materialManager on as it is.
    // Api::CountMaterialTransients answers 0 itself when the registry is null, so 0 can mean
    // either no engine or an empty window.
    return Guarded(-1, [&] { return Api::CountMaterialTransients(g_materialManager, id, perception, start, duration); });
}

bool GetMaterialTransients(int id, int perception, double start, double duration, int capacity, double* times,
                           double* amplitudes, double* frequencies, int* types)
{
    // False covers no engine, unknown id, missing perception, no room and the guard's fallback
    // alike.
    return Guarded(false, [&] {
        return Api::GetMaterialTransients(g_materialManager, id, perception, start, duration, capacity, times,
                                          amplitudes, frequencies, types);
    });
}

} // extern "C"
