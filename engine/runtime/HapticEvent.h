#pragma once
// The playable instance of one haptic material: where it is felt (its targets), how strongly, from
// which material time on, how often it repeats and with which priority.
#include "engine/runtime/Clock.h"
#include "engine/runtime/Command.h"
#include "engine/runtime/TemporalTarget.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pellora { namespace HapticRenderer {

class BodyTreeManager;

// One group of cells an event plays on, with a render clock per offset slot.
struct EventTarget {
    std::vector<Command> m_commands;
    double m_position1 = 0.0;
    double m_position2 = 0.0;
    double m_intensity = 1.0;
    std::array<TemporalTarget, 3> m_temporalTargets;

    EventTarget() = default;
    explicit EventTarget(std::vector<Command> commands) : m_commands(std::move(commands)) {}
};

class HapticEvent {
public:
    std::vector<EventTarget> m_targets;
    std::int32_t m_id = -1;
    std::array<double, 3> m_offsets{{0.0, 0.0, 0.0}};
    double m_intensity = 1.0;
    std::int32_t m_loopCount = 1;
    Clock::TimePoint m_startTime{};
    std::int32_t m_priority = -1;
    bool m_override = false;

    HapticEvent() = default;
    explicit HapticEvent(std::int32_t id) : m_id(id) {}
    HapticEvent(std::int32_t id, double offset0, double offset1, double offset2);
    HapticEvent(std::int32_t id, double offset0, double offset1, double offset2, EventTarget target);
    HapticEvent(std::int32_t id, double offset0, double offset1, double offset2, Clock::TimePoint startTime);
    HapticEvent(std::int32_t id, EventTarget target);
    HapticEvent(std::int32_t id, Clock::TimePoint startTime) : m_id(id), m_startTime(startTime) {}
    HapticEvent(std::int32_t id, const std::vector<Command>& commands);

    std::vector<EventTarget>& GetTargets() { return m_targets; }
    const std::vector<EventTarget>& GetTargets() const { return m_targets; }

    // Position of the first target holding a command equal to one of the given ones; the target
    // count when there is none (always for an empty list).
    std::size_t FindTarget(const std::vector<Command>& commands) const;
    // Appends a target unless one already holds one of the commands.
    void AddTarget(const std::vector<Command>& commands);
    void RemoveTarget(const std::vector<Command>& commands);
    void RemoveAllTargets() { m_targets.clear(); }
    std::vector<Command> GetAllCommands() const;

    void SetOffsets(double offset0, double offset1, double offset2);
    // Restarts every target's render clocks at the offsets.
    void ApplyOffsetsToTargets();
    // The setters take the target FindTarget finds, or add one for the commands.
    void SetTargetIntensity(const std::vector<Command>& commands, double intensity);
    void SetTargetPosition1(const std::vector<Command>& commands, double position);
    void SetTargetPosition2(const std::vector<Command>& commands, double position);

    bool IdEquals(std::int32_t id) const { return m_id == id; }

    // The perception is a tree selector; the manager may be absent.
    bool HasTransients(int perception, const BodyTreeManager* manager) const;
    bool TargetsIntersectBodyParts(const std::vector<std::int32_t>& bodyPartIds, int perception,
                                   BodyTreeManager* manager) const;
    bool PlaysTransientsOnBodyParts(const std::vector<std::int32_t>& bodyPartIds, int perception,
                                    BodyTreeManager* manager) const;

private:
    EventTarget& TargetFor(const std::vector<Command>& commands);
};

}} // namespace Pellora::HapticRenderer
