/*
 * Holds every haptic event in one of two vectors, playing (m_activeEvents) and idle
 * (m_inactiveEvents), and moves events between them by value. PlayEvent takes an event from either
 * list or makes one; StopEvent and StopAllEvents render a stop and move events back; ClearEvent
 * drops them without a render. Most setters reach the event of the id, playing first, and make an
 * idle one when none exists. Each play stamps the event with m_priorityCounter, which
 * ComputeAllEvents first resets to the highest active priority before it renders every playing
 * target and stops events past their loop count.
 */
#include "engine/runtime/HapticEventManager.h"

#include "engine/runtime/BodyTreeManager.h"
#include "engine/materials/HMaterial.h"
#include "engine/materials/HMaterialManager.h"

#include <algorithm>
#include <limits>

namespace Pellora { namespace HapticRenderer {

namespace {

// Above this the priorities are rebased: the largest int32 minus 1000.
constexpr std::int32_t kRebaseThreshold = std::numeric_limits<std::int32_t>::max() - 1000;

// A product of gains that is NaN (an infinite gain times 0) counts as 0.
double Gain(double x)
{
    // Only NaN compares unequal to itself, so every other value, infinities included, passes
    // through unchanged.
    return x == x ? x : 0.0;
}

} // namespace

HapticEventManager::EventList::iterator HapticEventManager::FindEvent(std::int32_t id, EventList& list)
{
    // The search runs from the front, so when ids repeat the earliest entry is the one returned.
    return std::find_if(list.begin(), list.end(), [id](const HapticEvent& e) { return e.IdEquals(id); });
}

HapticEvent* HapticEventManager::FindForSetter(std::int32_t id)
{
    // The active list is searched first, so when the id is in both lists a setter changes the
    // playing copy.
    auto it = FindEvent(id, m_activeEvents);
    if (it != m_activeEvents.end())
        return &*it;
    it = FindEvent(id, m_inactiveEvents);
    return it != m_inactiveEvents.end() ? &*it : nullptr;
}

HapticEvent& HapticEventManager::FindOrMakeIdle(std::int32_t id)
{
    if (HapticEvent* event = FindForSetter(id))
        return *event;
    // The returned reference points into m_inactiveEvents and holds only until that vector grows
    // or shrinks; each caller uses it at once.
    m_inactiveEvents.emplace_back(id);
    return m_inactiveEvents.back();
}

void HapticEventManager::RaiseCounter()
{
    // Saturates: only reachable when an event of priority 0 keeps the rebase from lowering it.
    if (m_priorityCounter < std::numeric_limits<std::int32_t>::max())
        ++m_priorityCounter;
}

void HapticEventManager::TakePriority(HapticEvent& event, double offset0, double offset1, double offset2)
{
    event.SetOffsets(offset0, offset1, offset2);
    // After UpdatePriorities has set the counter to 7 (actives at 4 and 7), an override play gets
    // 8 and a plain play shares 7.
    if (event.m_override)
        RaiseCounter();
    event.m_priority = m_priorityCounter;
}

void HapticEventManager::RenderTargetEvent(const HapticEvent& event, const EventTarget& target,
                                           Clock::TimePoint start, Clock::TimePoint now, bool playing)
{
    if (!m_bodyTreeManager)
        return;
    // The gain is the target intensity times the event intensity, with NaN forced to 0, and the
    // perception is always Vibration.
    m_bodyTreeManager->RenderEvent(event.m_id, Vibration, target.m_commands, start, now,
                                   Gain(target.m_intensity * event.m_intensity), playing);
}

void HapticEventManager::PlayEvent(std::int32_t id, double offset0, double offset1, double offset2)
{
    const Clock::TimePoint now = Clock::Now();
    // There are three cases: an idle event is moved to the active list, a playing one restarts in
    // place, and an unknown id gets a new active event with no targets.
    auto idle = FindEvent(id, m_inactiveEvents);
    if (idle != m_inactiveEvents.end()) {
        HapticEvent& event = *idle;
        TakePriority(event, offset0, offset1, offset2);
        event.m_startTime = now;
        for (const EventTarget& target : event.m_targets)
            RenderTargetEvent(event, target, event.m_startTime, event.m_startTime, true);
        event.ApplyOffsetsToTargets();
        // The event is pushed before the erase; idle points into the other vector, so push_back
        // leaves it valid.
        m_activeEvents.push_back(std::move(event));
        m_inactiveEvents.erase(idle);
        return;
    }
    auto playing = FindEvent(id, m_activeEvents);
    if (playing != m_activeEvents.end()) {
        HapticEvent& event = *playing;
        TakePriority(event, offset0, offset1, offset2);
        for (const EventTarget& target : event.m_targets) {
            // Each target first closes its render from the old start time and then opens one at
            // now. m_startTime changes only after the loop, so the closing call still sees the old
            // start.
            RenderTargetEvent(event, target, event.m_startTime, now, false);
            RenderTargetEvent(event, target, now, now, true);
        }
        event.ApplyOffsetsToTargets();
        event.m_startTime = now;
        return;
    }
    // A new event has no override flag, so it takes the counter without raising it.
    m_activeEvents.emplace_back(id, offset0, offset1, offset2, now);
    m_activeEvents.back().m_priority = m_priorityCounter;
}

void HapticEventManager::StopActiveAt(std::size_t position, Clock::TimePoint now)
{
    // The event is moved out before the erase, so the erase drops only a moved-from shell and the
    // reference is not used afterwards.
    HapticEvent& event = m_activeEvents[position];
    for (const EventTarget& target : event.m_targets)
        RenderTargetEvent(event, target, event.m_startTime, now, false);
    m_inactiveEvents.push_back(std::move(event));
    m_activeEvents.erase(m_activeEvents.begin() + static_cast<std::ptrdiff_t>(position));
}

void HapticEventManager::StopEvent(std::int32_t id)
{
    const auto it = FindEvent(id, m_activeEvents);
    if (it != m_activeEvents.end())
        StopActiveAt(static_cast<std::size_t>(it - m_activeEvents.begin()), Clock::Now());
}

void HapticEventManager::StopAllEvents()
{
    const Clock::TimePoint now = Clock::Now();
    // Events are moved out while iterating and the shells are dropped together by clear, so no
    // iterator is invalidated mid-loop.
    for (HapticEvent& event : m_activeEvents) {
        for (const EventTarget& target : event.m_targets)
            RenderTargetEvent(event, target, event.m_startTime, now, false);
        m_inactiveEvents.push_back(std::move(event));
    }
    m_activeEvents.clear();
}

void HapticEventManager::ClearEvent(std::int32_t id)
{
    auto it = FindEvent(id, m_activeEvents);
    if (it != m_activeEvents.end()) {
        // The event is erased without a stop render, unlike StopEvent, and only the first match
        // goes: an id found active is not then looked up in the idle list.
        m_activeEvents.erase(it);
        return;
    }
    it = FindEvent(id, m_inactiveEvents);
    if (it != m_inactiveEvents.end())
        m_inactiveEvents.erase(it);
}

int HapticEventManager::RenderTargetAt(std::int32_t id, std::int32_t priority, const std::vector<Command>& commands,
                                       double time, int perception, TemporalTarget& clock, double frameTime,
                                       double intensity)
{
    if (!m_bodyTreeManager)
        return 1;
    return m_bodyTreeManager->RenderTargetAt(id, priority, perception, commands, clock, time, frameTime, intensity);
}

void HapticEventManager::ComputeAllEvents(double t)
{
    if (!m_bodyTreeManager)
        return;
    // Buffers are emptied and priorities refreshed before any render, so each frame starts from
    // clear output and a counter equal to the highest active priority.
    m_bodyTreeManager->ClearOutputBuffers(false);
    UpdatePriorities();

    std::size_t i = 0;
    while (i < m_activeEvents.size()) {
        int completed = -1;
        {
            HapticEvent& event = m_activeEvents[i];
            // Each target renders at the caller's time shifted by the first offset and uses only
            // the first of its three render clocks; t also goes in as the frame time.
            const double time = event.m_offsets[0] + t;
            // completed keeps only the last target's count; with no targets it stays -1, so the
            // event never stops here.
            for (EventTarget& target : event.m_targets)
                completed = RenderTargetAt(event.m_id, event.m_priority, target.m_commands, time, Vibration,
                                           target.m_temporalTargets[0], t, Gain(target.m_intensity * event.m_intensity));
        }
        const HapticEvent& event = m_activeEvents[i];
        // A loop count of 0 or less never stops the event. Example: with a loop count of 2 the
        // event stops once the render reports 3.
        if (event.m_loopCount > 0 && completed > event.m_loopCount) {
            // Stopping by id takes the first playing event of the id; the walk resumes with the
            // event that followed the one just rendered.
            const auto stopped = FindEvent(event.m_id, m_activeEvents);
            const std::size_t position = static_cast<std::size_t>(stopped - m_activeEvents.begin());
            StopActiveAt(position, Clock::Now());
            // Example: i = 2 and the first event of the id sits at 0. After the erase the rendered
            // event is at 1 and its follower at 2, so i stays.
            if (position <= i)
                continue;
        }
        ++i;
    }
}

void HapticEventManager::UpdatePriorities()
{
    // Starting at 0 keeps the counter from going negative, even when the list is empty or every
    // priority is -1.
    std::int32_t highest = 0;
    for (const HapticEvent& event : m_activeEvents)
        highest = std::max(highest, event.m_priority);
    m_priorityCounter = highest;
    if (m_priorityCounter > kRebaseThreshold)
        RebasePriorities();
}

void HapticEventManager::RebasePriorities()
{
    std::int32_t lowest = m_priorityCounter;
    for (const HapticEvent& event : m_activeEvents)
        lowest = std::min(lowest, event.m_priority);
    // Clamping to 0 means negative priorities never lift the others. Example: counter 2147482700
    // with lowest 2147482600; every priority and the counter drop by 2147482600, the counter to
    // 100, and the order is kept.
    lowest = std::max<std::int32_t>(0, lowest);
    for (HapticEvent& event : m_activeEvents)
        event.m_priority -= lowest;
    m_priorityCounter -= lowest;
}

void HapticEventManager::EventOverride(std::int32_t id, bool override)
{
    FindOrMakeIdle(id).m_override = override;
}

void HapticEventManager::SetEventIntensity(std::int32_t id, double intensity)
{
    // Never negative; a NaN counts as 0.
    FindOrMakeIdle(id).m_intensity = intensity > 0.0 ? intensity : 0.0;
}

void HapticEventManager::SetEventOffsets(std::int32_t id, double offset0, double offset1, double offset2)
{
    FindOrMakeIdle(id).SetOffsets(offset0, offset1, offset2);
}

void HapticEventManager::SetEventLoop(std::int32_t id, std::int32_t loopCount)
{
    if (!m_bodyTreeManager)
        return;
    // Any loop count other than 0 and 1 sets the flag, while the event keeps the raw count that
    // ComputeAllEvents compares against.
    m_bodyTreeManager->GetMaterialManager().SetVibrationLoop(id, loopCount != 0 && loopCount != 1);
    if (HapticEvent* event = FindForSetter(id))
        event->m_loopCount = loopCount;
}

void HapticEventManager::AddTargetToEvent(std::int32_t id, const std::vector<Command>& commands)
{
    const auto playing = FindEvent(id, m_activeEvents);
    if (playing != m_activeEvents.end()) {
        HapticEvent& event = *playing;
        // AddTarget skips commands already held, yet every target is re-rendered from the event's
        // start time, not only a new one.
        event.AddTarget(commands);
        const Clock::TimePoint now = Clock::Now();
        for (const EventTarget& target : event.m_targets)
            RenderTargetEvent(event, target, event.m_startTime, now, true);
        return;
    }
    const auto idle = FindEvent(id, m_inactiveEvents);
    if (idle != m_inactiveEvents.end())
        idle->AddTarget(commands);
    else
        m_inactiveEvents.emplace_back(id, commands);
}

void HapticEventManager::RemoveTargetFromEvent(std::int32_t id, const std::vector<Command>& commands)
{
    if (HapticEvent* event = FindForSetter(id))
        event->RemoveTarget(commands);
}

void HapticEventManager::RemoveAllTargetsFromEvent(std::int32_t id)
{
    if (HapticEvent* event = FindForSetter(id))
        event->RemoveAllTargets();
}

void HapticEventManager::SetTargetIntensity(std::int32_t id, const std::vector<Command>& commands, double intensity)
{
    // Because the event is made idle when missing, an intensity set before the first play is kept
    // for it.
    FindOrMakeIdle(id).SetTargetIntensity(commands, intensity);
}

void HapticEventManager::UpdateEventPositions(std::int32_t id, const std::vector<Command>& commands,
                                              double position1, double position2)
{
    HapticEvent& event = FindOrMakeIdle(id);
    // The positions go through two separate lookups, so the first call may add the target that the
    // second then finds.
    event.SetTargetPosition1(commands, position1);
    event.SetTargetPosition2(commands, position2);
}

void HapticEventManager::ChangeEventId(std::int32_t id, std::int32_t newId)
{
    // Only the first match changes, the playing copy first.
    if (HapticEvent* event = FindForSetter(id))
        event->m_id = newId;
}

bool HapticEventManager::TransientsPlayedOnThoseBodyparts(int perception, const std::vector<std::int32_t>& bodyPartIds)
{
    if (!m_bodyTreeManager)
        return false;
    // Only playing events are asked; idle ones never count.
    for (const HapticEvent& event : m_activeEvents)
        if (event.PlaysTransientsOnBodyParts(bodyPartIds, perception, m_bodyTreeManager))
            return true;
    return false;
}

}} // namespace Pellora::HapticRenderer
