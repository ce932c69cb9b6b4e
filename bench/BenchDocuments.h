/*
 * Builds version-5 and version-6 material documents as JSON text from one Mersenne Twister, seeded
 * in DocumentGenerator's constructor. MaterialShape sets how many melodies there are and how many
 * notes each melody holds. V5 and V6 assemble the top-level object and call the private builders
 * for perceptions, melodies, notes and keyframes. Every random value comes from that one engine in
 * call order, so the same seed and the same sequence of V5 and V6 calls give the same text.
 */
#pragma once
// Material documents made in code for the benchmarks: version 5 and version 6 texts of a given
// shape, from a seeded generator so every run measures the same input.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>

namespace VornelBench {

using Json = nlohmann::json;

// The note count of each melody is drawn uniformly from minNotes to maxNotes inclusive.
struct MaterialShape {
    int melodies = 4;
    int minNotes = 50;
    int maxNotes = 200;
    int transientEvery = 5; // in melody 0 every n-th note is a transient (0: none)
};

class DocumentGenerator {
public:
    explicit DocumentGenerator(std::uint32_t seed) : m_random(seed) {}

    // uniform_real_distribution draws from [lo, hi), so Uniform(0.02, 0.2) never returns exactly
    // 0.2, while UniformInt includes both ends.
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    int UniformInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    // A version-5 document with a vibration of shape.melodies melodies of consecutive notes.
    std::string V5(const MaterialShape& shape)
    {
        Json melodies = Json::array();
        // Only melody 0 gets shape.transientEvery; every other melody gets 0 and holds no
        // transients.
        for (int m = 0; m < shape.melodies; ++m)
            melodies.push_back(V5Melody(UniformInt(shape.minNotes, shape.maxNotes), m == 0 ? shape.transientEvery : 0));
        Json doc = {{"m_version", "5"},       {"m_description", "generated"}, {"m_gain", 1.0},
                    {"m_HDFlag", 0},          {"m_length_unit", 7},           {"m_time_unit", 0},
                    {"m_vibration", V5Perception(std::move(melodies))},
                    {"m_texture", V5Perception(Json::array())},
                    {"m_stiffness", V5Perception(Json::array())}};
        return doc.dump();
    }

    // A version-6 document: a vibration of melodies of keyframed notes and a transient list.
    std::string V6(const MaterialShape& shape, int transients)
    {
        Json melodies = Json::array();
        // end becomes the end time of the longest melody, so the transients spread over the whole
        // vibration.
        double end = 0.0;
        for (int m = 0; m < shape.melodies; ++m) {
            Json notes = Json::array();
            double t = 0.0;
            const int count = UniformInt(shape.minNotes, shape.maxNotes);
            for (int k = 0; k < count; ++k) {
                const double length = Uniform(0.02, 0.2);
                notes.push_back(V6Note(t, length));
                t += length + Uniform(0.0, 0.05);
            }
            end = std::max(end, t);
            melodies.push_back({{"gain", Uniform(0.5, 1.0)}, {"mute", 0}, {"notes", std::move(notes)}});
        }
        Json list = Json::array();
        // Transients are evenly spaced from 0 and alternate between types 0 and 1: with end 8.0
        // and 4 transients they sit at 0, 2, 4 and 6. With 0 transients the loop does not run, so
        // nothing is divided by zero.
        for (int k = 0; k < transients; ++k)
            list.push_back({{"position", end * k / transients},
                            {"amplitude", Uniform(0.1, 1.0)},
                            {"pitch", Uniform(0.0, 1.0)},
                            {"type", k % 2}});
        Json doc = {{"version", "6"},
                    {"description", "generated"},
                    {"gain", 0.9},
                    {"tags", {"bench"}},
                    {"vibration",
                     {{"loop", 0},
                      {"gain", 1.0},
                      {"frequency_range", {{"min", 0}, {"max", 1000}}},
                      {"transients", std::move(list)},
                      {"melodies", std::move(melodies)}}}};
        return doc.dump();
    }

private:
    static Json V5Perception(Json melodies)
    {
        return {{"m_gain", 1.0}, {"m_loop", 0}, {"m_maximum", 1.0}, {"m_signalEvaluationMethod", 3},
                {"m_melodies", std::move(melodies)}};
    }

    static Json Key(double time, double value)
    {
        return {{"m_inSlope", 0.0}, {"m_outSlope", 0.0}, {"m_time", time}, {"m_value", value}};
    }

    Json V5Melody(int count, int transientEvery)
    {
        Json notes = Json::array();
        double t = 0.0;
        for (int k = 0; k < count; ++k) {
            // With transientEvery 5, the notes at k = 4, 9, 14, ... are transients with a fixed
            // length of 0.022 and only a type that alternates with k. Every other note carries
            // amplitude and frequency keyframes.
            const bool transient = transientEvery > 0 && k % transientEvery == transientEvery - 1;
            const double length = transient ? 0.022 : Uniform(0.02, 0.2);
            Json effect;
            if (transient) {
                effect = {{"m_type", k % 2}};
            } else {
                Json amplitude = Json::array();
                const int keys = UniformInt(2, 5);
                // Amplitude keys span the note evenly, and keys is at least 2, so keys - 1 is
                // never zero: a length of 0.1 with 3 keys gives times 0, 0.05 and 0.1.
                for (int i = 0; i < keys; ++i)
                    amplitude.push_back(Key(length * i / (keys - 1), Uniform(0.0, 1.0)));
                effect = {{"m_amplitudeModulation", {{"m_extrapolationStrategy", k % 2}, {"m_keyframes", amplitude}}},
                          {"m_frequencyModulation",
                           {{"m_extrapolationStrategy", 0},
                            {"m_keyframes", {Key(0.0, Uniform(60.0, 300.0)), Key(length, Uniform(60.0, 300.0))}}}}};
            }
            notes.push_back({{"m_gain", Uniform(0.5, 1.0)},
                             {"m_hapticEffect", std::move(effect)},
                             {"m_length", length},
                             {"m_priority", 1},
                             {"m_startingPoint", t}});
            // Each next note starts after the current note's length plus a random gap of up to
            // 0.05, so notes never overlap.
            t += length + Uniform(0.0, 0.05);
        }
        return {{"m_gain", Uniform(0.5, 1.0)}, {"m_mute", 0}, {"m_notes", std::move(notes)}};
    }

    Json V6Note(double t, double length)
    {
        Json amplitude = Json::array();
        const int keys = UniformInt(2, 5);
        // The same even spacing as in V5Melody; the pitch has two keys, one at the note's start
        // and one at its end.
        for (int i = 0; i < keys; ++i)
            amplitude.push_back({{"position", length * i / (keys - 1)}, {"value", Uniform(0.0, 1.0)}});
        return {{"position", t},
                {"length", length},
                {"m_gain", Uniform(0.5, 1.0)},
                {"waveform", "Sine"},
                {"phase", 0},
                {"amplitude", {{"gain", 1}, {"interpolation_function", "Linear"}, {"keyframes", std::move(amplitude)}}},
                {"pitch",
                 {{"gain", 1},
                  {"interpolation_function", "Linear"},
                  {"keyframes",
                   {{{"position", 0.0}, {"value", Uniform(0.0, 1.0)}},
                    {{"position", length}, {"value", Uniform(0.0, 1.0)}}}}}}};
    }

    // The only source of randomness: every draw advances its state, so reordering any calls
    // changes all later values.
    std::mt19937 m_random;
};

} // namespace VornelBench
