#pragma once
// The engine's haptic events, at most one per material id: the playing ones and the idle ones.
// Plays, stops and retargets them, gives every played event a priority, and renders every playing
// event once per frame.
#include "engine/runtime/HapticEvent.h"

#include <cstdint>
#include <vector>

namespace Pellora { namespace HapticRenderer {

class BodyTreeManager;

class HapticEventManager {
public:
    using EventList = std::vector<HapticEvent>;

    // Without a body tree manager only the lists change: nothing is rendered.
    HapticEventManager() = default;
    explicit HapticEventManager(BodyTreeManager& bodyTreeManager) : m_bodyTreeManager(&bodyTreeManager) {}
    HapticEventManager(const HapticEventManager&) = delete;
    HapticEventManager& operator=(const HapticEventManager&) = delete;

    void PlayEvent(std::int32_t id, double offset0, double offset1, double offset2);
    void StopEvent(std::int32_t id);
    void StopAllEvents();
    void ClearEvent(std::int32_t id);
    void ClearActiveEvents() { m_activeEvents.clear(); }
    void ClearInactiveEvents() { m_inactiveEvents.clear(); }

    // Renders one frame at the caller's time t (seconds) and stops the events whose loops are done.
    void ComputeAllEvents(double t);
    // The completed loops of one target's render (1 without a body tree manager).
    int RenderTargetAt(std::int32_t id, std::int32_t priority, const std::vector<Command>& commands, double time,
                       int perception, TemporalTarget& clock, double frameTime, double intensity);
    void UpdatePriorities();
    void RebasePriorities();

    // Setters: the event of the id (playing first, then idle), made idle when there is none.
    void EventOverride(std::int32_t id, bool override);
    void SetEventIntensity(std::int32_t id, double intensity);
    void SetEventOffsets(std::int32_t id, double offset0, double offset1, double offset2);
    // Sets the material's vibration loop flag even when the id has no event; makes no event.
    void SetEventLoop(std::int32_t id, std::int32_t loopCount);
    void AddTargetToEvent(std::int32_t id, const std::vector<Command>& commands);
    void RemoveTargetFromEvent(std::int32_t id, const std::vector<Command>& commands);
    void RemoveAllTargetsFromEvent(std::int32_t id);
    void SetTargetIntensity(std::int32_t id, const std::vector<Command>& commands, double intensity);
    void UpdateEventPositions(std::int32_t id, const std::vector<Command>& commands, double position1,
                              double position2);
    void ChangeEventId(std::int32_t id, std::int32_t newId);

    // The first event of the list with the id, or the list's end.
    static EventList::iterator FindEvent(std::int32_t id, EventList& list);
    bool TransientsPlayedOnThoseBodyparts(int perception, const std::vector<std::int32_t>& bodyPartIds);

    const EventList& ActiveEvents() const { return m_activeEvents; }
    const EventList& InactiveEvents() const { return m_inactiveEvents; }
    BodyTreeManager* GetBodyTreeManager() const { return m_bodyTreeManager; }

    EventList m_activeEvents;
    EventList m_inactiveEvents;
    std::int32_t m_priorityCounter = 0;

private:
    // The event of the id for a setter: playing first, then idle; null when there is none.
    HapticEvent* FindForSetter(std::int32_t id);
    // The same, appending a new idle event of the id when there is none.
    HapticEvent& FindOrMakeIdle(std::int32_t id);
    void RaiseCounter();
    // Sets the offsets of an event being played and gives it the counter, raised first for an
    // override event.
    void TakePriority(HapticEvent& event, double offset0, double offset1, double offset2);
    void RenderTargetEvent(const HapticEvent& event, const EventTarget& target, Clock::TimePoint start,
                           Clock::TimePoint now, bool playing);
    // Stops the playing event at a position of the active list.
    void StopActiveAt(std::size_t position, Clock::TimePoint now);

    BodyTreeManager* m_bodyTreeManager = nullptr;
};

}} // namespace Pellora::HapticRenderer
