#pragma once

#include "engine/materials/Perception.h"

#include <optional>
#include <string>
#include <vector>

namespace Pellora::HapticRenderer {

// `PerceptionType`.
enum PerceptionType : int {
    Stiffness = 0,
    Texture = 1,
    Vibration = 2,
};

// `HDMode`: 1 off, 2 on, 0 and any other value take the material's flag.
enum HDMode : int {
    HDFromMaterial = 0,
    HDOff = 1,
    HDOn = 2,
};

// `LengthUnit` of texture and stiffness positions in a document.
enum LengthUnit : int {
    Metres = 0,
    Decimetres = 1,
    Centimetres = 2,
    Millimetres = 3,
    Inches = 4,
    Feet = 5,
    Yards = 6,
};

// Document length units per metre; 1 for an unknown unit.
double LengthUnitScale(int lengthUnit);
// True when the text begins with an opening brace.
bool IsJsonText(const char* text);

// One haptic material: up to three perceptions with the document's header values, HD flag and
// length unit.
class HMaterial {
public:
    bool m_valid = true;
    bool m_enabled = true;
    float m_startTime = 0.0f; // seconds; read only by GetVibrationAmpFromStart
    int m_id = -1;
    std::string m_version = "5";
    std::string m_description;
    int m_length_unit = Metres;
    int m_time_unit = 0;
    double m_gain = 1.0;
    bool m_HDFlag = true;
    std::optional<Perception> m_vibration;
    std::optional<Perception> m_texture;
    std::optional<Perception> m_stiffness;

    HMaterial();
    // A parametric material: a vibration from the pairs (shifted in place) and transient triples.
    HMaterial(int id, double* ampPairs, int ampCount, double* freqPairs, int freqCount,
              double freqMin, double freqMax, const double* transientTriples, int transientCount,
              bool loop);
    HMaterial(const HMaterial&) = default;
    HMaterial& operator=(const HMaterial&) = default;
    virtual ~HMaterial() = default;

    void Reset();

    int GetId() const { return m_id; }
    bool IsValid() const { return m_valid; }
    double GetGain() const { return m_gain; }
    // The perception of that type, none when it is absent or the type is not 0, 1 or 2.
    const Perception* GetPerception(int type) const;
    Perception* GetPerception(int type);
    double GetVibrationLength() const;
    double GetTextureLength() const;
    bool GetVibrationLoop() const;
    void SetVibrationLoop(bool loop);

    static bool ResolveHDMode(int hdMode, bool materialFlag);

    // Positions of texture and stiffness are in metres and scaled to the document's unit.
    double GetVibrationAmp(double t, double intensity, bool transients, int hdMode) const;
    double GetVibrationFreq(double t, bool transients, int hdMode) const;
    double GetTextureAmp(double position, double intensity, bool transients, int hdMode) const;
    double GetTextureFreq(double position, bool transients, int hdMode) const;
    double GetStiffnessAmp(double position, double intensity, bool transients, int hdMode) const;
    double GetStiffnessFreq(double position, bool transients, int hdMode) const;

    // By perception type, the abscissa unscaled. -9999 for a type other than 0, 1 and 2.
    double Evaluate(int type, double t, double intensity, bool transients, int hdMode) const;
    std::vector<double> EvaluateMelodies(int type, double t, double intensity, bool transients,
                                         int hdMode) const;
    // The same into a caller's list, reusing its storage (cleared first).
    void EvaluateMelodies(int type, double t, double intensity, bool transients, int hdMode,
                          std::vector<double>& out) const;
    double GetFrequency(int type, double t, bool transients, int hdMode) const;
    std::vector<double> GetFrequencies(int type, double t, bool transients, int hdMode) const;
    void GetFrequencies(int type, double t, bool transients, int hdMode,
                        std::vector<double>& out) const;
    bool HasTransients(int type) const;
    bool IsEmpty() const;
    // The vibration from m_startTime (taken from the first call when negative, 0 when looping),
    // in single precision.
    double GetVibrationAmpFromStart(double t, double intensity, bool transients, int hdMode);

private:
    double Amp(const std::optional<Perception>& p, double x, double intensity, bool transients,
               int hdMode) const;
    double Freq(const std::optional<Perception>& p, double x, bool transients, int hdMode) const;
};

} // namespace Pellora::HapticRenderer
