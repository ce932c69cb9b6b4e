// Exports that drive haptic events: play, stop, per-frame computation, settings and targets.
#include "engine/api/EngineState.h"
#include "engine/api/Vossa.h"

#include <cstring>
#include <utility>

using namespace Pellora::HapticRenderer;
using namespace Pellora::HapticRenderer::Api;

namespace {

// Targeting records cross the interface with this stride, whatever the caller's own layout.
constexpr std::size_t kCommandRecordBytes = 12;
// Records are copied as raw bytes with a 12-byte stride, so Command has to be exactly that size
// for each record to land whole.
static_assert(sizeof(Command) == kCommandRecordBytes, "a command is read as one record");

// The command list of `count` records from a caller's array (none for a count below 1).
Vossa::CommandList ReadCommands(const Command* records, int count)
{
    // The list is sized first through ReadableCount; a count below 1 gives an empty list, and no
    // bytes are read.
    Vossa::CommandList commands(ReadableCount(records, count));
    const auto* bytes = reinterpret_cast<const unsigned char*>(records);
    for (std::size_t i = 0; i < commands.size(); ++i)
        std::memcpy(&commands[i], bytes + i * kCommandRecordBytes, kCommandRecordBytes);
    return commands;
}

// A Marshal export: its twin on the records' command list; a null array does nothing.
template <typename Twin>
void WithRecords(const Command* records, int count, Twin twin) noexcept
{
    // Only a null array returns here. A non-null array with a count below 1 still calls the twin,
    // with an empty list.
    if (records == nullptr)
        return;
    // The twin is the list-taking export, which runs its own guard on the event manager; a throw
    // while the records are read only ends this call.
    Guarded(kNothing, [&] { twin(ReadCommands(records, count)); });
}

// Runs an event operation; nothing without an event manager.
template <typename Operation>
void OnEvents(Operation operation) noexcept
{
    // Without an event manager the operation never runs. Every event export here therefore does
    // nothing before Init or after Quit.
    Guarded(g_eventManager, kNothing, operation);
}

} // namespace

extern "C" {

void PlayEvent(int id, double offset0, double offset1, double offset2)
{
    OnEvents([&](HapticEventManager& events) { events.PlayEvent(id, offset0, offset1, offset2); });
}

void StopEvent(int id)
{
    OnEvents([&](HapticEventManager& events) { events.StopEvent(id); });
}

void StopAllEvents()
{
    OnEvents([](HapticEventManager& events) { events.StopAllEvents(); });
}

void ClearEvent(int id)
{
    OnEvents([&](HapticEventManager& events) { events.ClearEvent(id); });
}

void ClearActiveEvents()
{
    OnEvents([](HapticEventManager& events) { events.ClearActiveEvents(); });
}

void ClearInactiveEvents()
{
    OnEvents([](HapticEventManager& events) { events.ClearInactiveEvents(); });
}

void ComputeAllEvents(double time)
{
    OnEvents([&](HapticEventManager& events) { events.ComputeAllEvents(time); });
}

void EventOverride(int id, bool overrides)
{
    OnEvents([&](HapticEventManager& events) { events.EventOverride(id, overrides); });
}

void SetEventIntensity(int id, double intensity)
{
    OnEvents([&](HapticEventManager& events) { events.SetEventIntensity(id, intensity); });
}

void SetEventLoop(int id, int loopCount)
{
    OnEvents([&](HapticEventManager& events) { events.SetEventLoop(id, loopCount); });
}

void SetEventOffsets(int id, double offset0, double offset1, double offset2)
{
    OnEvents([&](HapticEventManager& events) { events.SetEventOffsets(id, offset0, offset1, offset2); });
}

void AddTargetToEvent(int id, Vossa::CommandList commands)
{
    // The by-value list is moved on to the manager rather than copied again.
    OnEvents([&](HapticEventManager& events) { events.AddTargetToEvent(id, std::move(commands)); });
}

void AddTargetToEventMarshal(int id, const Command* commands, int count)
{
    // The marshal form builds the list from raw records and passes it to AddTargetToEvent, so both
    // forms reach the manager by one path.
    WithRecords(commands, count, [&](Vossa::CommandList list) { AddTargetToEvent(id, std::move(list)); });
}

void RemoveTargetFromEvent(int id, Vossa::CommandList commands)
{
    OnEvents([&](HapticEventManager& events) { events.RemoveTargetFromEvent(id, std::move(commands)); });
}

void RemoveTargetFromEventMarshal(int id, const Command* commands, int count)
{
    WithRecords(commands, count, [&](Vossa::CommandList list) { RemoveTargetFromEvent(id, std::move(list)); });
}

void RemoveAllTargetsFromEvent(int id)
{
    OnEvents([&](HapticEventManager& events) { events.RemoveAllTargetsFromEvent(id); });
}

void SetTargetIntensity(int id, Vossa::CommandList commands, double intensity)
{
    OnEvents([&](HapticEventManager& events) { events.SetTargetIntensity(id, std::move(commands), intensity); });
}

void SetTargetIntensityMarshal(int id, const Command* commands, int count, double intensity)
{
    WithRecords(commands, count,
                [&](Vossa::CommandList list) { SetTargetIntensity(id, std::move(list), intensity); });
}

void UpdateEventPositions(int id, Vossa::CommandList commands, double position1, double position2)
{
    OnEvents([&](HapticEventManager& events) {
        events.UpdateEventPositions(id, std::move(commands), position1, position2);
    });
}

void UpdateEventPositionsMarshal(int id, const Command* commands, int count, double position1, double position2)
{
    WithRecords(commands, count, [&](Vossa::CommandList list) {
        UpdateEventPositions(id, std::move(list), position1, position2);
    });
}

// Returns false without a manager, on a throw, or for a null or empty id array; in the last case
// the manager is never asked.
bool TransientsPlayedOnThoseBodyparts(int perception, const int* bodyPartIds, int count)
{
    return Guarded(g_eventManager, false, [&](HapticEventManager& events) {
        const std::size_t n = ReadableCount(bodyPartIds, count);
        return n > 0
               && events.TransientsPlayedOnThoseBodyparts(perception,
                                                          std::vector<std::int32_t>(bodyPartIds, bodyPartIds + n));
    });
}

} // extern "C"
