#pragma once
// A body part placed on a leaf of a body tree: a grid of actuator cells in rows and columns.
#include "engine/runtime/Actuator.h"
#include "engine/runtime/DeviceDescription.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Pellora { namespace HapticRenderer {

// References to cells held by body parts; cells are compared by identity.
using CellList = std::vector<Actuator*>;

class BodyPartActuators {
public:
    // The grid of a device body part; none when it cannot be built (a cell without its value
    // report, an id that names no leaf, or sizes the reader would have refused).
    static std::optional<BodyPartActuators> FromDescription(const BodyPartDescription& description);

    // The grid of an explicit body part: max(sizeZ, 1) rows of max(sizeX, 1) x max(sizeY, 1)
    // cells, each row sharing one characteristics record and reference time; none when that
    // would exceed kMaxCellsPerBodyPart cells or the sample rate is not positive and finite.
    static std::optional<BodyPartActuators> FromParameters(std::int32_t nodeIndex, int sizeX, int sizeY, int sizeZ,
                                                           double sampleRate, bool hd, bool frequency,
                                                           bool transients, int protocol);

    // The cells on a side, row by row: a median part splits its columns by angular position
    // between sides 1 and 2; any other side takes every cell.
    CellList CellsOnSide(int side);
    void AppendCellsOnSide(int side, CellList& out);

    // Sum of the cells' frame bits (fits in 32 bits for every grid that can be built).
    std::uint32_t FrameBits() const;
    std::int64_t FrameBits64() const; // saturating at kFrameBitsSaturation

    // The buffer of a cell, or null outside the grid or for a type that is not a BufferType.
    Actuator::Buffer* GetCellBuffer(int row, int column, int type);
    const Actuator* GetCell(int row, int column) const;
    Actuator* GetCell(int row, int column);

    void ClearOutputBuffers(bool force);

    std::size_t RowCount() const { return m_cells.size(); }
    std::size_t CellCount() const { return m_cells.empty() ? 0 : m_cells.size() * m_cells.front().size(); }
    // Rows of cells; their number and lengths never change, so cells keep their addresses.
    const std::vector<std::vector<Actuator>>& Rows() const { return m_cells; }

    std::int32_t m_nodeIndex = 0;
    std::int32_t m_angularOffset = 0; // angular position of the columns, in turns

    // Cells are handed out by address: a grid may be copied or moved into place, never assigned over.
    BodyPartActuators(const BodyPartActuators&) = default;
    BodyPartActuators(BodyPartActuators&&) = default;
    BodyPartActuators& operator=(const BodyPartActuators&) = delete;
    BodyPartActuators& operator=(BodyPartActuators&&) = delete;

private:
    BodyPartActuators() = default;
    static std::optional<BodyPartActuators> BuildFromDescription(const BodyPartDescription& description);
    static std::optional<BodyPartActuators> BuildFromParameters(std::int32_t nodeIndex, int sizeX, int sizeY,
                                                                int sizeZ, double sampleRate, bool hd,
                                                                bool frequency, bool transients, int protocol);
    std::vector<std::vector<Actuator>> m_cells;
};

}} // namespace Pellora::HapticRenderer
