#pragma once
// Size arithmetic for the haptic frame, kept in 64 bits so that counts taken from outside text
// can never wrap: the bits a cell reserves are (P x 13 + 1) x B + T x 21.
#include <cstdint>
#include <limits>

namespace Pellora { namespace HapticRenderer {

// The default maximum transient count of a cell (nothing limits it).
constexpr std::int32_t kUnlimitedTransients = std::numeric_limits<std::int32_t>::max();

// Largest number of cells one body part may hold; larger grids are refused before they are built.
constexpr std::int64_t kMaxCellsPerBodyPart = 65536;

// Doubles reserved up front for one body part's output buffers in all; a grid of many cells
// reserves less per cell, so a short description cannot claim gigabytes at once.
constexpr std::int64_t kMaxReservedPerBodyPart = std::int64_t(1) << 20;

// Bounds on what a described body part makes the engine do every frame, so that one absurd
// description cannot starve every other device. The wearables we know (bench/devices) need at
// most a vest part of 32 cells with 8 points of 2 bands: 512 values and 8,064 frame bits.
//
// Samples the cells of one described body part render per frame, cells x max(points, 1) x
// max(bands, 1): the values in each of their amplitude and frequency buffers, and at least the
// sample times their render's clock walks. 128 times the vest's need, room for 64 cells streaming
// 1,000 points a frame, and at most 1 MB of samples a frame for the part.
constexpr std::int64_t kMaxFrameSamplesPerBodyPart = std::int64_t(1) << 16;

// Largest number of frame bits one described body part may reserve: 128 KB of frame, which its
// provider clears and the engine fills every frame. Every part within the sample bound fits, with
// room left for thousands of transients.
constexpr std::int64_t kMaxBodyPartFrameBits = std::int64_t(1) << 20;

// Results above this are "too large" for every caller; it keeps products of them inside 64 bits.
constexpr std::int64_t kFrameBitsSaturation = std::int64_t(1) << 40;

// The transient count a frame reserves room for: a negative count reserves none, and the
// unlimited default counts as the one transient a frame can carry.
constexpr std::int64_t FrameTransientCount(std::int64_t maxTransients)
{
    return maxTransients < 0 ? 0 : (maxTransients == kUnlimitedTransients ? 1 : maxTransients);
}

// (P x 13 + 1) x B + T x 21 with negative counts taken as 0, saturating at kFrameBitsSaturation.
constexpr std::int64_t CellFrameBits(std::int64_t points, std::int64_t bands, std::int64_t transients)
{
    const std::int64_t p = points < 0 ? 0 : points;
    const std::int64_t b = bands < 0 ? 0 : bands;
    const std::int64_t t = transients < 0 ? 0 : transients;
    if (p > kFrameBitsSaturation || b > kFrameBitsSaturation || t > kFrameBitsSaturation)
        return kFrameBitsSaturation;
    const std::int64_t perBand = p * 13 + 1;
    if (b != 0 && perBand > kFrameBitsSaturation / b)
        return kFrameBitsSaturation;
    const std::int64_t bits = perBand * b + t * 21;
    return bits > kFrameBitsSaturation ? kFrameBitsSaturation : bits;
}

// bits x count, saturating at kFrameBitsSaturation (both taken as at least 0).
constexpr std::int64_t SaturatedProduct(std::int64_t bits, std::int64_t count)
{
    if (bits <= 0 || count <= 0)
        return 0;
    if (bits > kFrameBitsSaturation / count)
        return kFrameBitsSaturation;
    return bits * count;
}

}} // namespace Pellora::HapticRenderer
