/*
 * Keeps the registered materials in adding order as owned pointers and finds them by id with a
 * linear scan. An add takes an id first, builds a fresh material from a document or from arrays,
 * and appends it only when it reads and is valid. An update builds the replacement aside and moves
 * it into the same slot. Every query finds the material by id, passes the global intensity where
 * an amplitude is asked for, and answers kNoValue when the id is unknown.
 */
#include "engine/materials/HMaterialManager.h"

#include "engine/materials/HapsDocument.h"
#include "engine/materials/Sentinels.h"

#include <limits>
#include <utility>

namespace Pellora::HapticRenderer {

void HMaterialManager::Clear()
{
    m_materials.clear();
}

int HMaterialManager::TakeNextId()
{
    // Ids are never handed out twice: past the largest int there is none left.
    if (m_lastId == std::numeric_limits<int>::max())
        return -1;
    // m_lastId starts at -1, so the first id is 0. From INT_MAX - 1 this hands out INT_MAX, and
    // every later call answers -1.
    return ++m_lastId;
}

int HMaterialManager::AddMaterial(const std::string& text)
{
    const int id = TakeNextId();
    if (id < 0)
        return -1;
    auto material = std::make_unique<HMaterial>();
    if (LoadHapsContent(text, *material) != 0)
        return -1;
    // The id is set after the read, so nothing the document leaves in m_id survives.
    material->m_id = id;
    if (!material->IsValid())
        return -1;
    m_materials.push_back(std::move(material));
    return id;
}

int HMaterialManager::AddParametricMaterial(double* ampPairs, int ampCount, double* freqPairs,
                                            int freqCount, double freqMin, double freqMax,
                                            const double* transientTriples, int transientCount,
                                            bool loop)
{
    const int id = TakeNextId();
    if (id < 0)
        return -1;
    auto material = std::make_unique<HMaterial>(id, ampPairs, ampCount, freqPairs, freqCount,
                                                freqMin, freqMax, transientTriples,
                                                transientCount, loop);
    if (!material->IsValid())
        return -1;
    m_materials.push_back(std::move(material));
    return id;
}

bool HMaterialManager::UpdateMaterial(int id, const std::string& text)
{
    const int index = IndexOf(id);
    if (index < 0)
        return false;
    // Read aside so that a document failing halfway cannot leave a half-read material behind.
    std::unique_ptr<HMaterial>& slot = m_materials[static_cast<std::size_t>(index)];
    auto material = std::make_unique<HMaterial>();
    // Only the start time carries over; m_enabled and m_valid return to their defaults in the
    // replacement.
    material->m_startTime = slot->m_startTime;
    if (LoadHapsContent(text, *material) != 0)
        return false;
    material->m_id = id;
    // Assigning the slot destroys the old material, so pointers from an earlier GetMaterial no
    // longer refer to it.
    slot = std::move(material);
    return true;
}

bool HMaterialManager::DeleteMaterial(int id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return false;
    // Erasing shifts later materials down one index but keeps their order. The deleted id is not
    // reused, because TakeNextId only counts up.
    m_materials.erase(m_materials.begin() + index);
    return true;
}

int HMaterialManager::IndexOf(int id) const
{
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        // Ids are unique, so the first match is the only one.
        if (m_materials[i]->m_id == id)
            return static_cast<int>(i);
    }
    return -1;
}

HMaterial* HMaterialManager::GetMaterial(int id)
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_materials[static_cast<std::size_t>(index)].get();
}

const HMaterial* HMaterialManager::GetMaterial(int id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_materials[static_cast<std::size_t>(index)].get();
}

void HMaterialManager::SetGlobalIntensity(double intensity)
{
    m_globalIntensity = intensity > 0.0 ? intensity : 0.0;
}

double HMaterialManager::GetVibrationAmp(int id, int hdMode, bool transients, double t) const
{
    const HMaterial* m = GetMaterial(id);
    // The parameter order differs from HMaterial::GetVibrationAmp: time comes last here and is
    // moved to the front, with the global intensity inserted after it.
    return m ? m->GetVibrationAmp(t, m_globalIntensity, transients, hdMode) : kNoValue;
}

double HMaterialManager::GetVibrationFreq(int id, int hdMode, bool transients, double t) const
{
    const HMaterial* m = GetMaterial(id);
    return m ? m->GetVibrationFreq(t, transients, hdMode) : kNoValue;
}

double HMaterialManager::GetTextureAmp(int id, int hdMode, bool transients, double position) const
{
    const HMaterial* m = GetMaterial(id);
    return m ? m->GetTextureAmp(position, m_globalIntensity, transients, hdMode) : kNoValue;
}

double HMaterialManager::GetTextureFreq(int id, int hdMode, bool transients, double position) const
{
    const HMaterial* m = GetMaterial(id);
    return m ? m->GetTextureFreq(position, transients, hdMode) : kNoValue;
}

double HMaterialManager::GetStiffnessAmp(int id, double position) const
{
    const HMaterial* m = GetMaterial(id);
    // Stiffness queries take no mode or transient flag. Transients are always included, and the HD
    // mode always comes from the material.
    return m ? m->GetStiffnessAmp(position, m_globalIntensity, true, HDFromMaterial) : kNoValue;
}

double HMaterialManager::GetStiffnessFreq(int id, double position) const
{
    const HMaterial* m = GetMaterial(id);
    return m ? m->GetStiffnessFreq(position, true, HDFromMaterial) : kNoValue;
}

double HMaterialManager::GetVibrationLength(int id) const
{
    const HMaterial* m = GetMaterial(id);
    // A registered material without a vibration gives -1, which differs from kNoValue for an
    // unknown id.
    return m ? m->GetVibrationLength() : kNoValue;
}

double HMaterialManager::GetTextureLength(int id) const
{
    const HMaterial* m = GetMaterial(id);
    return m ? m->GetTextureLength() : kNoValue;
}

bool HMaterialManager::HasTransients(int id, int perceptionType) const
{
    const HMaterial* m = GetMaterial(id);
    return m != nullptr && m->HasTransients(perceptionType);
}

bool HMaterialManager::GetVibrationLoop(int id) const
{
    const HMaterial* m = GetMaterial(id);
    // Unknown ids and materials without a vibration both answer false.
    return m != nullptr && m->GetVibrationLoop();
}

void HMaterialManager::SetVibrationLoop(int id, bool loop)
{
    if (HMaterial* m = GetMaterial(id))
        m->SetVibrationLoop(loop);
}

} // namespace Pellora::HapticRenderer
