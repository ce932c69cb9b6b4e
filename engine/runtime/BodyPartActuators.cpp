/*
 * Builds actuator grids for a body part, either from a device description or from explicit sizes,
 * and picks which of a grid's cells a side request covers. Both builders return nothing rather
 * than a partial grid: the public entry points catch allocation failure, and sizes are checked
 * before anything is allocated. Cell lookups and side selection hand out raw cell addresses into
 * the rows. Frame-bit totals and buffer clearing run over every cell of the grid.
 */
#include "engine/runtime/BodyPartActuators.h"

#include "engine/runtime/BodyModel.h"
#include "engine/runtime/FrameLimits.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Pellora { namespace HapticRenderer {

std::optional<BodyPartActuators> BodyPartActuators::FromDescription(const BodyPartDescription& description)
{
    try {
        return BuildFromDescription(description);
    } catch (const std::bad_alloc&) {
        return std::nullopt; // a grid that cannot be had is a grid that cannot be built
    }
}

std::optional<BodyPartActuators> BodyPartActuators::BuildFromDescription(const BodyPartDescription& description)
{
    const std::int32_t node = BodyPartIdToNode(description.m_bodyPartId);
    // The id must name a leaf, and the described sizes must pass the same check the description
    // reader uses.
    if (node < 0 || CheckBodyPartSizes(description) != DescriptionRead)
        return std::nullopt;

    BodyPartActuators grid;
    grid.m_nodeIndex = node;
    grid.m_angularOffset = description.m_offset;

    std::shared_ptr<const ActuatorCharacteristics> shared;
    // When all cells are equal, one characteristics record is built from key 0 and shared.
    // Otherwise each cell reads its own value report by row and column, and a missing one fails
    // the whole grid.
    if (description.m_allEqual) {
        shared = ActuatorCharacteristics::FromDescription(description, 0);
        if (!shared)
            return std::nullopt;
    }
    // Splits the per-part reservation budget evenly over height times angle cells. The max with 1
    // keeps a zero-sized grid from dividing by zero.
    const std::int64_t perCell =
        kMaxReservedPerBodyPart / std::max<std::int64_t>(1, std::int64_t(description.m_height) * description.m_angle);
    grid.m_cells.resize(static_cast<std::size_t>(description.m_height));
    for (std::int32_t r = 0; r < description.m_height; ++r) {
        std::vector<Actuator>& row = grid.m_cells[static_cast<std::size_t>(r)];
        row.reserve(static_cast<std::size_t>(description.m_angle));
        for (std::int32_t c = 0; c < description.m_angle; ++c) {
            auto characteristics = shared ? shared : ActuatorCharacteristics::FromDescription(description, ValueReportKey(r, c));
            if (!characteristics)
                return std::nullopt;
            row.emplace_back(std::move(characteristics));
            row.back().ReserveOutput(perCell);
        }
    }
    return grid;
}

std::optional<BodyPartActuators> BodyPartActuators::FromParameters(std::int32_t nodeIndex, int sizeX, int sizeY,
                                                                   int sizeZ, double sampleRate, bool hd,
                                                                   bool frequency, bool transients, int protocol)
{
    // Every later conversion of samples and times divides by the rate.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return std::nullopt;
    try {
        return BuildFromParameters(nodeIndex, sizeX, sizeY, sizeZ, sampleRate, hd, frequency, transients, protocol);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<BodyPartActuators> BodyPartActuators::BuildFromParameters(std::int32_t nodeIndex, int sizeX, int sizeY,
                                                                        int sizeZ, double sampleRate, bool hd,
                                                                        bool frequency, bool transients, int protocol)
{
    // Sizes below 1, zero and negatives included, are raised to 1, so the smallest grid is one row
    // of one cell.
    const std::int64_t x = std::max(sizeX, 1);
    const std::int64_t y = std::max(sizeY, 1);
    const std::int64_t z = std::max(sizeZ, 1);
    // Each factor is at most 2^31, so x * y cannot overflow; the product with z is checked first.
    if (x * y > kMaxCellsPerBodyPart || z > kMaxCellsPerBodyPart / (x * y))
        return std::nullopt;

    BodyPartActuators grid;
    grid.m_nodeIndex = nodeIndex;
    grid.m_angularOffset = 0;
    // Reserving every row up front keeps emplace_back from moving rows that are already filled.
    grid.m_cells.reserve(static_cast<std::size_t>(z));
    for (std::int64_t r = 0; r < z; ++r) {
        // One prototype per row: the row's cells share its characteristics and reference time.
        const Actuator prototype(sampleRate, hd, frequency, transients, protocol);
        grid.m_cells.emplace_back(static_cast<std::size_t>(x * y), prototype);
        // Each cell gets an equal share of the budget, e.g. a 2 x 3 x 4 grid reserves a 24th of it
        // per cell.
        for (Actuator& cell : grid.m_cells.back())
            cell.ReserveOutput(kMaxReservedPerBodyPart / (x * y * z));
    }
    return grid;
}

CellList BodyPartActuators::CellsOnSide(int side)
{
    CellList out;
    AppendCellsOnSide(side, out);
    return out;
}

void BodyPartActuators::AppendCellsOnSide(int side, CellList& out)
{
    // A node index outside the model is treated as a global part, which gives every cell.
    const std::int32_t partSide =
        m_nodeIndex >= 0 && m_nodeIndex < kNodeCount ? nodeSides[static_cast<std::size_t>(m_nodeIndex)] : LateralGlobal;
    if (m_cells.empty() || m_cells.front().empty())
        return;
    // A left request never reaches a right part, nor a right request a left part. Global and
    // centre requests reach every part.
    if ((side == LateralLeft && partSide == LateralRight) || (side == LateralRight && partSide == LateralLeft))
        return;

    // Mode 3 takes every cell. Only a centre part with at least two columns, asked for side 1 or
    // 2, is split. Mode names the side that gets the half starting at split, and an offset above
    // 0.5 is folded back by half a turn with the sides swapped.
    int mode = 3;
    double split = static_cast<double>(m_angularOffset);
    if (partSide == LateralCenter && m_cells.front().size() > 1 && (side == LateralRight || side == LateralLeft)) {
        mode = 2;
        if (split > 0.5) {
            split -= 0.5;
            mode = 1;
        }
    }
    for (std::vector<Actuator>& row : m_cells) {
        const double n = static_cast<double>(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) {
            bool take = mode == 3;
            if (!take) {
                // x is the centre of column c in turns, shifted by the offset. With offset 0 and
                // four columns, x is 0.125, 0.375, 0.625 and 0.875: side 2 takes columns 0 and 1,
                // side 1 takes 2 and 3. A column lying exactly on a boundary goes to both sides.
                const double x = std::fmod(static_cast<double>(m_angularOffset) + (1.0 / (2.0 * n) + static_cast<double>(c) / n), 1.0);
                take = side == mode ? (split <= x && x <= split + 0.5) : (x <= split || x >= split + 0.5);
            }
            if (take)
                out.push_back(&row[c]);
        }
    }
}

std::int64_t BodyPartActuators::FrameBits64() const
{
    std::int64_t bits = 0;
    // Clamping after each add keeps the running sum from overflowing, however many cells there
    // are.
    for (const std::vector<Actuator>& row : m_cells)
        for (const Actuator& cell : row)
            bits = std::min<std::int64_t>(bits + cell.FrameBits64(), kFrameBitsSaturation);
    return bits;
}

std::uint32_t BodyPartActuators::FrameBits() const
{
    const std::int64_t bits = FrameBits64();
    // Totals above the 32-bit maximum are reported as that maximum.
    return bits > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bits);
}

const Actuator* BodyPartActuators::GetCell(int row, int column) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_cells.size())
        return nullptr;
    const std::vector<Actuator>& cells = m_cells[static_cast<std::size_t>(row)];
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size())
        return nullptr;
    return &cells[static_cast<std::size_t>(column)];
}

Actuator* BodyPartActuators::GetCell(int row, int column)
{
    // The mutable overload reuses the const bounds checks and only drops the const.
    return const_cast<Actuator*>(static_cast<const BodyPartActuators*>(this)->GetCell(row, column));
}

Actuator::Buffer* BodyPartActuators::GetCellBuffer(int row, int column, int type)
{
    Actuator* cell = GetCell(row, column);
    // A cell outside the grid or a type that is not a buffer type gives null.
    if (!cell || !IsBufferType(type))
        return nullptr;
    return &cell->GetBuffer(type);
}

void BodyPartActuators::ClearOutputBuffers(bool force)
{
    for (std::vector<Actuator>& row : m_cells)
        for (Actuator& cell : row)
            cell.ClearOutputBuffers(force);
}

}} // namespace Pellora::HapticRenderer
