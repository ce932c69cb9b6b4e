#pragma once
// The registry of haptic materials: hands out material ids, owns the registered materials and
// answers the per-material queries. Ids count up from 0 and are never handed out twice, failed
// adds included.
#include "engine/materials/HMaterial.h"

#include <memory>
#include <string>
#include <vector>

namespace Pellora::HapticRenderer {

class HMaterialManager {
public:
    HMaterialManager() = default;
    HMaterialManager(const HMaterialManager&) = delete;
    HMaterialManager& operator=(const HMaterialManager&) = delete;

    // Drops every material; ids already handed out stay used.
    void Clear();

    // The new id, or -1 when the document cannot be read (its id is used up all the same). Once
    // the largest int has been handed out, both adds answer -1.
    int AddMaterial(const std::string& text);
    // A vibration-only material from plain arrays; the times of the caller's pair arrays are
    // shifted in place so that the first amplitude pair lies at 0.
    int AddParametricMaterial(double* ampPairs, int ampCount, double* freqPairs, int freqCount,
                              double freqMin, double freqMax, const double* transientTriples,
                              int transientCount, bool loop);
    // Replaces the material's content when the whole document reads; a failed update leaves the
    // material as it was. False for an unknown id or a failed read.
    bool UpdateMaterial(int id, const std::string& text);
    bool DeleteMaterial(int id);

    // Linear scan in adding order; the material is valid until the next change of the registry.
    HMaterial* GetMaterial(int id);
    const HMaterial* GetMaterial(int id) const;
    int GetMaterialCount() const { return static_cast<int>(m_materials.size()); }
    double GetGlobalIntensity() const { return m_globalIntensity; }
    // Not above 0 (NaN included) gives 0.
    void SetGlobalIntensity(double intensity);

    // -999 for an id that is not registered.
    double GetVibrationAmp(int id, int hdMode, bool transients, double t) const;
    double GetVibrationFreq(int id, int hdMode, bool transients, double t) const;
    double GetTextureAmp(int id, int hdMode, bool transients, double position) const;
    double GetTextureFreq(int id, int hdMode, bool transients, double position) const;
    double GetStiffnessAmp(int id, double position) const;
    double GetStiffnessFreq(int id, double position) const;
    double GetVibrationLength(int id) const;
    double GetTextureLength(int id) const;
    // False for an id that is not registered.
    bool HasTransients(int id, int perceptionType) const;
    bool GetVibrationLoop(int id) const;
    void SetVibrationLoop(int id, bool loop);

private:
    friend class HMaterialManagerTestAccess; // tests set m_lastId near its end

    // Index in m_materials, -1 when absent.
    int IndexOf(int id) const;
    // Uses up the next id; -1 once every int id has been handed out.
    int TakeNextId();

    double m_globalIntensity = 1.0;
    std::vector<std::unique_ptr<HMaterial>> m_materials;
    int m_lastId = -1;
};

} // namespace Pellora::HapticRenderer
