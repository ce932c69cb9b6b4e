#pragma once
// One entry of a game command: a material with its targets, gains, loop count and mixing mode, or
// an interrupt entry naming the commands it stops. A game's commands map command ids to entries.
#include "service/CommandData.h"
#include "service/NameTables.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vornel {

struct HapticCommand {
    using Target = std::pair<CommandData, double>; // record and gain

    std::string m_hapticEffect;                   // material name ("Haptic_Effect")
    std::int32_t m_hmId = -1;                     // engine material id; -1 none (and for interrupts)
    MixingMode m_mixing = MixingOverride;
    std::int32_t m_loop = 1;                      // -1 repeats until stopped
    std::vector<Target> m_targets;                // in profile order
    std::vector<std::string> m_interruptsCommands; // "" stands for every event

    // Replaces the event's targets with this entry's (each added, then given its gain) and sets
    // the loop count; nothing without a material. The caller holds pendingEventsMutex.
    void ApplyTargets() const;
    // Stops the event (the engine ignores -1). Takes pendingEventsMutex.
    void Stop() const;
    // Removes the records from the event's targets. Takes pendingEventsMutex.
    void RemoveTargets(const std::vector<CommandData>& targets) const;
    // Plays the event at the offset. Takes pendingEventsMutex.
    void Play(double offset) const;
    std::vector<Target> GetTargets() const { return m_targets; }

    // Deletes the material from the engine and forgets its event, which would otherwise stay
    // (idle, or looping silently) for as long as the engine runs. The caller holds
    // pendingEventsMutex; called through DeleteMaterials, which makes room for the bookkeeping
    // first.
    void DeleteMaterial() const;
};

// A game's commands: command id -> entries in profile order.
using GameTable = std::map<std::string, std::vector<HapticCommand>>;

// DeleteMaterial of every entry. The caller holds pendingEventsMutex. An allocation failure
// throws before any material is deleted; nothing throws once the first one is.
void DeleteMaterials(const std::vector<HapticCommand>& entries);
void DeleteMaterials(const GameTable& table);

// The same for entries just read and never in a game table, so that no play of them can be
// queued: the materials leave the engine and nothing is recorded, so nothing can throw. Takes
// pendingEventsMutex.
void DeleteUnplayedMaterials(const std::vector<HapticCommand>& entries);
void DeleteUnplayedMaterials(const GameTable& table);

} // namespace Vornel
