/*
 * Holds one haptic material and answers amplitude and frequency queries for its three optional
 * perceptions. Each query resolves the caller's HD mode against the material's flag, picks the
 * perception, and forwards the call to it. Texture and stiffness positions arrive in metres and
 * are multiplied by the document's length-unit scale first, while the by-type methods pass the
 * abscissa unscaled. An absent perception answers 0 for amplitude and frequency and -1 for length.
 * GetVibrationAmpFromStart is the one query that changes state: it keeps its start time in
 * m_startTime.
 */
#include "engine/materials/HMaterial.h"

namespace Pellora::HapticRenderer {

namespace {

// Only Evaluate returns this, so a caller can tell a bad type from an absent perception, which
// gives 0.
constexpr double kBadPerceptionType = -9999.0;

} // namespace

// Converts a position in metres into the document's unit. For example, 0.05 m with Centimetres
// gives 0.05 × 100 = 5, and 1 m with Inches gives about 39.37. Metres and any unknown code give 1,
// which leaves the position unchanged.
double LengthUnitScale(int lengthUnit)
{
    switch (lengthUnit) {
    case Decimetres:
        return 10.0;
    case Centimetres:
        return 100.0;
    case Millimetres:
        return 1000.0;
    case Inches:
        return 1.0 / 0.0254;
    case Feet:
        return 1.0 / 0.3048;
    case Yards:
        return 1.0 / 0.9144;
    default:
        return 1.0;
    }
}

// Only the first character is checked, so text with whitespace before the brace answers false.
bool IsJsonText(const char* text)
{
    return text != nullptr && text[0] == '{';
}

HMaterial::HMaterial()
{
    m_gain = 1.0;
    m_HDFlag = false;
    // Reset runs last and sets m_HDFlag back to true, so a default-built material has the HD flag
    // on whatever was assigned above.
    Reset();
}

HMaterial::HMaterial(int id, double* ampPairs, int ampCount, double* freqPairs, int freqCount,
                     double freqMin, double freqMax, const double* transientTriples,
                     int transientCount, bool loop)
    : HMaterial()
{
    m_id = id;
    // Only the vibration is built here; texture and stiffness stay absent from the delegated
    // Reset.
    m_vibration.emplace(ampPairs, ampCount, freqPairs, freqCount, freqMin, freqMax,
                        transientTriples, transientCount, loop);
}

// Restores the header values and drops every perception, but leaves m_id, m_valid, m_enabled and
// m_startTime as they are.
void HMaterial::Reset()
{
    m_version = "5";
    m_description.clear();
    m_length_unit = Metres;
    m_time_unit = 0;
    m_gain = 1.0;
    m_HDFlag = true;
    m_vibration.reset();
    m_texture.reset();
    m_stiffness.reset();
}

const Perception* HMaterial::GetPerception(int type) const
{
    const std::optional<Perception>* p = nullptr;
    switch (type) {
    case Stiffness:
        p = &m_stiffness;
        break;
    case Texture:
        p = &m_texture;
        break;
    case Vibration:
        p = &m_vibration;
        break;
    default:
        return nullptr;
    }
    // A present optional yields the address of its contained value, which stays valid until that
    // perception is reset or reassigned.
    return p->has_value() ? &**p : nullptr;
}

Perception* HMaterial::GetPerception(int type)
{
    // Reuses the const lookup. The result points into this non-const object, so removing const
    // only restores the access the caller already has.
    return const_cast<Perception*>(static_cast<const HMaterial&>(*this).GetPerception(type));
}

double HMaterial::GetVibrationLength() const
{
    return m_vibration ? m_vibration->GetLength() : -1.0;
}

double HMaterial::GetTextureLength() const
{
    return m_texture ? m_texture->GetLength() : -1.0;
}

bool HMaterial::GetVibrationLoop() const
{
    return m_vibration && m_vibration->GetLoop();
}

void HMaterial::SetVibrationLoop(bool loop)
{
    if (m_vibration)
        m_vibration->SetLoop(loop);
}

// Mode 1 gives false and mode 2 gives true whatever the flag, while 0 or an out-of-range value
// such as 7 returns the material's flag.
bool HMaterial::ResolveHDMode(int hdMode, bool materialFlag)
{
    if (hdMode == HDOff)
        return false;
    if (hdMode == HDOn)
        return true;
    return materialFlag;
}

double HMaterial::Amp(const std::optional<Perception>& p, double x, double intensity,
                      bool transients, int hdMode) const
{
    if (!p)
        return 0.0;
    return p->Evaluate(x, intensity, ResolveHDMode(hdMode, m_HDFlag), transients, true);
}

double HMaterial::Freq(const std::optional<Perception>& p, double x, bool transients,
                       int hdMode) const
{
    if (!p)
        return 0.0;
    return p->GetFrequency(x, ResolveHDMode(hdMode, m_HDFlag), transients);
}

double HMaterial::GetVibrationAmp(double t, double intensity, bool transients, int hdMode) const
{
    return Amp(m_vibration, t, intensity, transients, hdMode);
}

double HMaterial::GetVibrationFreq(double t, bool transients, int hdMode) const
{
    return Freq(m_vibration, t, transients, hdMode);
}

double HMaterial::GetTextureAmp(double position, double intensity, bool transients,
                                int hdMode) const
{
    // The metre position is scaled first, so 0.02 m in a Millimetres document is evaluated at 20.
    return Amp(m_texture, position * LengthUnitScale(m_length_unit), intensity, transients, hdMode);
}

double HMaterial::GetTextureFreq(double position, bool transients, int hdMode) const
{
    return Freq(m_texture, position * LengthUnitScale(m_length_unit), transients, hdMode);
}

double HMaterial::GetStiffnessAmp(double position, double intensity, bool transients,
                                  int hdMode) const
{
    return Amp(m_stiffness, position * LengthUnitScale(m_length_unit), intensity, transients,
               hdMode);
}

double HMaterial::GetStiffnessFreq(double position, bool transients, int hdMode) const
{
    return Freq(m_stiffness, position * LengthUnitScale(m_length_unit), transients, hdMode);
}

double HMaterial::Evaluate(int type, double t, double intensity, bool transients, int hdMode) const
{
    // The type is checked before the lookup because GetPerception returns null both for a bad type
    // and for an absent perception.
    if (type != Stiffness && type != Texture && type != Vibration)
        return kBadPerceptionType;
    const Perception* p = GetPerception(type);
    if (p == nullptr)
        return 0.0;
    return p->Evaluate(t, intensity, ResolveHDMode(hdMode, m_HDFlag), transients, true);
}

std::vector<double> HMaterial::EvaluateMelodies(int type, double t, double intensity,
                                                bool transients, int hdMode) const
{
    std::vector<double> out;
    EvaluateMelodies(type, t, intensity, transients, hdMode, out);
    return out;
}

void HMaterial::EvaluateMelodies(int type, double t, double intensity, bool transients,
                                 int hdMode, std::vector<double>& out) const
{
    // Perception::EvaluateMelodies takes intensity after the HD and transient flags, unlike this
    // method's parameter order.
    if (const Perception* p = GetPerception(type))
        p->EvaluateMelodies(t, ResolveHDMode(hdMode, m_HDFlag), transients, intensity, out);
    else
        out.clear();
}

double HMaterial::GetFrequency(int type, double t, bool transients, int hdMode) const
{
    const Perception* p = GetPerception(type);
    return p ? p->GetFrequency(t, ResolveHDMode(hdMode, m_HDFlag), transients) : 0.0;
}

std::vector<double> HMaterial::GetFrequencies(int type, double t, bool transients,
                                              int hdMode) const
{
    std::vector<double> out;
    GetFrequencies(type, t, transients, hdMode, out);
    return out;
}

void HMaterial::GetFrequencies(int type, double t, bool transients, int hdMode,
                               std::vector<double>& out) const
{
    if (const Perception* p = GetPerception(type))
        p->GetFrequencies(t, ResolveHDMode(hdMode, m_HDFlag), transients, out);
    else
        out.clear();
}

bool HMaterial::HasTransients(int type) const
{
    const Perception* p = GetPerception(type);
    // Only melody 0 is checked, which is the slot the version-5 reader keeps for the transient
    // track. A version-5 texture gets an empty melody 0 and so answers false.
    return p != nullptr && !p->m_melodies.empty() && !p->m_melodies[0].m_notes.empty();
}

bool HMaterial::IsEmpty() const
{
    for (const std::optional<Perception>* p : {&m_vibration, &m_texture, &m_stiffness}) {
        // The material counts as empty when no perception is present or when every present one
        // reports itself empty.
        if (p->has_value() && !(*p)->IsEmpty())
            return false;
    }
    return true;
}

double HMaterial::GetVibrationAmpFromStart(double t, double intensity, bool transients,
                                           int hdMode)
{
    // A disabled material, or one without a vibration, answers 0 without touching m_startTime.
    if (!m_enabled || !m_vibration)
        return 0.0;
    // A negative start time is replaced by the first t, so that call evaluates at 0. For example,
    // start -1 and t 2.5 stores 2.5, and a later t 3.0 on a non-looping vibration evaluates at
    // 0.5. A looping vibration has its start forced to 0 on later calls, so it is evaluated at the
    // raw t.
    if (m_startTime < 0.0f)
        m_startTime = static_cast<float>(t);
    else if (m_vibration->GetLoop())
        m_startTime = 0.0f;
    const double v = m_vibration->Evaluate(t - m_startTime, intensity,
                                           ResolveHDMode(hdMode, m_HDFlag), transients, true);
    // The value is rounded to float precision before being widened back to double.
    return static_cast<double>(static_cast<float>(v));
}

} // namespace Pellora::HapticRenderer
