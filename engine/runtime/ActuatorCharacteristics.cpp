/*
 * Builds shared characteristics for a point-stream cell from a device description, and reports the
 * value a cell is discretised by.
 */
#include "engine/runtime/ActuatorCharacteristics.h"

namespace Pellora { namespace HapticRenderer {

std::shared_ptr<const ActuatorCharacteristics> ActuatorCharacteristics::FromDescription(
    const BodyPartDescription& description, std::int64_t key)
{
    const auto report = description.m_valueReports.find(key);
    if (report == description.m_valueReports.end())
        return nullptr;
    auto c = std::make_shared<ActuatorCharacteristics>();
    // Every cell built here is a point stream able to play HD, frequency and transients; its
    // sample rate stays unset.
    c->m_protocol = PointStream;
    c->m_hdCapable = true;
    c->m_frequencyCapable = true;
    c->m_transientCapable = true;
    c->m_bands = description.m_bands;
    c->m_points = description.m_points;
    c->m_maxTransients = description.m_transients;
    c->m_frequencyMin = report->second.m_frequencyMin;
    c->m_frequencyMax = report->second.m_frequencyMax;
    c->m_frequencyResonance = report->second.m_frequencyResonance;
    return c;
}

double ActuatorCharacteristics::GetDiscretisationValue() const
{
    // A point stream uses its points even if a sample rate is set: 20 points give 20.0.
    if (m_protocol == PointStream)
        return m_points ? static_cast<double>(*m_points) : 0.0;
    return m_sampleRate ? *m_sampleRate : 0.0;
}

}} // namespace Pellora::HapticRenderer
