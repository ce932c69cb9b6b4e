/*
 * Drives one entry's engine event through its material id, and takes entries' materials out of the
 * engine. ApplyTargets relies on the caller's pendingEventsMutex, while Stop, RemoveTargets and
 * Play each take it for their single engine call. DeleteMaterials runs under the caller's lock: it
 * reserves bookkeeping room for every entry, then deletes and forgets each one.
 * DeleteUnplayedMaterials takes the lock once and only removes materials from the engine.
 */
#include "service/HapticCommand.h"

#include "service/EngineCalls.h"
#include "service/PendingEvents.h"

#include <mutex>

namespace Vornel {

void HapticCommand::ApplyTargets() const
{
    if (m_hmId < 0)
        return;
    EngineCalls& engine = Engine();
    // Clearing first means repeated calls replace the targets rather than piling them up.
    engine.RemoveAllTargetsFromEvent(m_hmId);
    for (const Target& target : m_targets) {
        const Vossa::Command record = target.first.ToCommand();
        engine.AddTargetToEventMarshal(m_hmId, &record, 1);
        // Each record is added to the event before its gain is set on it.
        engine.SetTargetIntensityMarshal(m_hmId, &record, 1, target.second);
    }
    engine.SetEventLoop(m_hmId, m_loop);
}

void HapticCommand::Stop() const
{
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    Engine().StopEvent(m_hmId);
}

void HapticCommand::RemoveTargets(const std::vector<CommandData>& targets) const
{
    std::vector<Vossa::Command> records;
    // The records are built before the lock is taken, so the allocation happens outside it.
    records.reserve(targets.size());
    for (const CommandData& data : targets)
        records.push_back(data.ToCommand());
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    Engine().RemoveTargetFromEventMarshal(m_hmId, records.data(), static_cast<int>(records.size()));
}

void HapticCommand::Play(double offset) const
{
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    Engine().PlayEvent(m_hmId, offset, 0.0, 0.0);
}

namespace {

// Engine calls only: they report failure by value and never throw.
void DeleteFromEngine(const HapticCommand& entry)
{
    Engine().DeleteHM(entry.m_hmId);
    // DeleteHM is called whatever the id, while ClearEvent is called only for a real material id.
    if (entry.m_hmId >= 0)
        Engine().ClearEvent(entry.m_hmId);
}

} // namespace

void HapticCommand::DeleteMaterial() const
{
    DeleteFromEngine(*this);
    ForgetQueuedPlays(m_hmId);
}

void DeleteMaterials(const std::vector<HapticCommand>& entries)
{
    ReserveForgottenPlays(entries.size());
    for (const HapticCommand& entry : entries)
        entry.DeleteMaterial();
}

void DeleteMaterials(const GameTable& table)
{
    std::size_t entries = 0;
    // One slot per entry across all commands: two commands with 3 and 2 entries reserve 5.
    for (const auto& command : table)
        entries += command.second.size();
    ReserveForgottenPlays(entries);
    for (const auto& command : table)
        for (const HapticCommand& entry : command.second)
            entry.DeleteMaterial();
}

void DeleteUnplayedMaterials(const std::vector<HapticCommand>& entries)
{
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    for (const HapticCommand& entry : entries)
        DeleteFromEngine(entry);
}

void DeleteUnplayedMaterials(const GameTable& table)
{
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    for (const auto& command : table)
        for (const HapticCommand& entry : command.second)
            DeleteFromEngine(entry);
}

} // namespace Vornel
