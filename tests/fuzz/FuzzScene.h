#pragma once
// What every harness does after loading its input: target the whole body, play, compute a few
// frames and build the haptic frame of every body part, checking that no frame is ever longer
// than the frame size given for the same ids.
#include "engine/api/Vossa.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace FuzzScene {

// Every leaf of the body model, and a few ids that name none.
inline const std::vector<int>& AllIds()
{
    static const std::vector<int> ids = [] {
        std::vector<int> v{340, 325, 359, 358, 0, -1, 999, 260};
        for (int side : {1, 2})
            for (int code : {12, 14, 16, 26, 28, 0, 33, 34, 35, 36, 37, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53,
                             54, 55, 56, 57, 58})
                v.push_back(side * 100 + code);
        return v;
    }();
    return ids;
}

// Evaluates a material at a few instants and positions through every query.
inline void Query(int id)
{
    for (double t : {-1.0, 0.0, 0.013, 0.2, 0.5, 3.7, 1e9}) {
        GetVibrationAmp(id, t);
        GetVibrationFreq(id, t);
        GetVibrationAmpAdvanced(id, t, 2, true);
        GetVibrationFreqAdvanced(id, t, 1, false);
        GetTextureAmp(id, t);
        GetTextureFreq(id, t);
        GetTextureAmpAdvanced(id, t, 2, true);
        GetTextureFreqAdvanced(id, t, 2, true);
        GetStiffnessAmp(id, t);
        GetStiffnessFreq(id, t);
    }
    GetVibrationLength(id);
    GetTextureLength(id);
}

// Plays the materials on the whole body and renders a few frames of every body part.
inline void PlayAndRender(const std::vector<int>& materials)
{
    const Vossa::Command all{1, 0, 0};
    for (int id : materials) {
        if (id < 0)
            continue;
        AddTargetToEventMarshal(id, &all, 1);
        SetEventLoop(id, 2);
        PlayEvent(id, 0.0, 0.0, 0.0);
    }
    const std::vector<int>& ids = AllIds();
    const int count = static_cast<int>(ids.size());
    std::vector<std::uint8_t> frame;
    for (int f = 0; f < 4; ++f) {
        ComputeAllEvents(f * 0.03);
        const int size = GetFrameSize(ids.data(), count);
        frame.assign(size > 0 ? static_cast<std::size_t>(size) : 1, 0);
        const int written = GetPelloraHapticFrame(ids.data(), count, frame.data());
        if (written > size)
            std::abort(); // the frame export trusts this bound
        for (int id : ids) {
            const int one = GetFrameSize(&id, 1);
            frame.assign(one > 0 ? static_cast<std::size_t>(one) : 1, 0);
            if (GetPelloraHapticFrame(&id, 1, frame.data()) > one)
                std::abort();
        }
    }
}

} // namespace FuzzScene
