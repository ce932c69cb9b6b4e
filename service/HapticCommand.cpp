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
    engine.RemoveAllTargetsFromEvent(m_hmId);
    for (const Target& target : m_targets) {
        const Vossa::Command record = target.first.ToCommand();
        engine.AddTargetToEventMarshal(m_hmId, &record, 1);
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

void HapticCommand::DeleteMaterial() const
{
    Engine().DeleteHM(m_hmId);
    if (m_hmId >= 0)
        Engine().ClearEvent(m_hmId);
    ForgetQueuedPlays(m_hmId);
}

void DeleteMaterials(const std::vector<HapticCommand>& entries)
{
    for (const HapticCommand& entry : entries)
        entry.DeleteMaterial();
}

void DeleteMaterials(const GameTable& table)
{
    for (const auto& command : table)
        DeleteMaterials(command.second);
}

} // namespace Vornel
