/*
 * Holds one event's id, three time offsets and a list of targets, where each target is a command
 * list with its own intensity and positions. Targets match when they share any command with a
 * given list. Because of this, AddTarget skips a list that overlaps an existing target, and the
 * setters create a target on first use through TargetFor. The transient queries ask a
 * BodyTreeManager's materials and body tree about this event.
 */
#include "engine/runtime/HapticEvent.h"

#include "engine/runtime/BodyTreeManager.h"
#include "engine/materials/HMaterialManager.h"

#include <algorithm>

namespace Pellora { namespace HapticRenderer {

namespace {

// The clocks' last transient time sits just before the offset, so that a transient at the
// offset itself is delivered.
constexpr double kTransientLead = 0.001;

} // namespace

HapticEvent::HapticEvent(std::int32_t id, double offset0, double offset1, double offset2)
    : m_id(id), m_offsets{{offset0, offset1, offset2}}
{
}

// The delegating constructor sets the id and offsets first, and the target is then appended
// without the overlap check that AddTarget applies.
HapticEvent::HapticEvent(std::int32_t id, double offset0, double offset1, double offset2, EventTarget target)
    : HapticEvent(id, offset0, offset1, offset2)
{
    m_targets.push_back(std::move(target));
}

HapticEvent::HapticEvent(std::int32_t id, double offset0, double offset1, double offset2, Clock::TimePoint startTime)
    : HapticEvent(id, offset0, offset1, offset2)
{
    m_startTime = startTime;
}

HapticEvent::HapticEvent(std::int32_t id, EventTarget target) : m_id(id)
{
    m_targets.push_back(std::move(target));
}

HapticEvent::HapticEvent(std::int32_t id, const std::vector<Command>& commands) : m_id(id)
{
    AddTarget(commands);
}

// Returns the index of the first target holding any command equal to a given one, or size() when
// none does. For example, targets {A,B} and {C} with given {C,D} return 1.
std::size_t HapticEvent::FindTarget(const std::vector<Command>& commands) const
{
    for (std::size_t i = 0; i < m_targets.size(); ++i)
        for (const Command& held : m_targets[i].m_commands)
            for (const Command& given : commands)
                if (CommandEquals(held, given))
                    return i;
    return m_targets.size();
}

void HapticEvent::AddTarget(const std::vector<Command>& commands)
{
    // An empty list never matches, so adding an empty list always appends a new target.
    if (FindTarget(commands) == m_targets.size())
        m_targets.emplace_back(commands);
}

void HapticEvent::RemoveTarget(const std::vector<Command>& commands)
{
    // Removes at most one target, the first one that overlaps the list; any other overlapping
    // targets stay.
    const std::size_t i = FindTarget(commands);
    if (i < m_targets.size())
        m_targets.erase(m_targets.begin() + static_cast<std::ptrdiff_t>(i));
}

std::vector<Command> HapticEvent::GetAllCommands() const
{
    std::vector<Command> all;
    // Commands are concatenated in target order, and repeats across targets are not removed.
    for (const EventTarget& target : m_targets)
        all.insert(all.end(), target.m_commands.begin(), target.m_commands.end());
    return all;
}

void HapticEvent::SetOffsets(double offset0, double offset1, double offset2)
{
    m_offsets = {{offset0, offset1, offset2}};
}

void HapticEvent::ApplyOffsetsToTargets()
{
    for (EventTarget& target : m_targets)
        for (std::size_t i = 0; i < target.m_temporalTargets.size(); ++i) {
            target.m_temporalTargets[i].m_lastTime = m_offsets[i];
            // Example: an offset of 2.0 sets the last transient time to 1.999, so a transient at
            // exactly 2.0 still counts as later.
            target.m_temporalTargets[i].m_lastTransientTime = m_offsets[i] - kTransientLead;
        }
}

EventTarget& HapticEvent::TargetFor(const std::vector<Command>& commands)
{
    const std::size_t i = FindTarget(commands);
    if (i < m_targets.size())
        return m_targets[i];
    // When no target overlaps, AddTarget's own check also fails and it appends, so back() is the
    // new target.
    AddTarget(commands);
    return m_targets.back();
}

void HapticEvent::SetTargetIntensity(const std::vector<Command>& commands, double intensity)
{
    // Never negative; a NaN counts as 0.
    TargetFor(commands).m_intensity = intensity > 0.0 ? intensity : 0.0;
}

void HapticEvent::SetTargetPosition1(const std::vector<Command>& commands, double position)
{
    TargetFor(commands).m_position1 = position;
}

void HapticEvent::SetTargetPosition2(const std::vector<Command>& commands, double position)
{
    TargetFor(commands).m_position2 = position;
}

bool HapticEvent::HasTransients(int perception, const BodyTreeManager* manager) const
{
    if (!manager)
        return false;
    const HMaterialManager& materials = manager->GetMaterialManager();
    // The selector of all trees asks about every perception: no perception type is 3.
    if (perception == AllTrees)
        return materials.HasTransients(m_id, StiffnessTree) || materials.HasTransients(m_id, TextureTree)
               || materials.HasTransients(m_id, VibrationTree);
    return materials.HasTransients(m_id, perception);
}

bool HapticEvent::TargetsIntersectBodyParts(const std::vector<std::int32_t>& bodyPartIds, int perception,
                                            BodyTreeManager* manager) const
{
    if (!manager)
        return false;
    // The body parts' cells are sorted below, so each targeted cell is found by a binary search
    // over pointers.
    CellList parts = manager->ActuatorsOfBodyParts(perception, bodyPartIds);
    // An empty selection cannot intersect anything, so the command lookup is skipped.
    if (parts.empty())
        return false;
    const CellList targeted = manager->ActuatorsOfCommands(perception, GetAllCommands());
    // The same cell objects, not merely equal ones.
    std::sort(parts.begin(), parts.end());
    return std::any_of(targeted.begin(), targeted.end(),
                       [&](Actuator* cell) { return std::binary_search(parts.begin(), parts.end(), cell); });
}

bool HapticEvent::PlaysTransientsOnBodyParts(const std::vector<std::int32_t>& bodyPartIds, int perception,
                                             BodyTreeManager* manager) const
{
    // The material check runs first, and && skips the body-tree lookups when the event has no
    // transients.
    return HasTransients(perception, manager) && TargetsIntersectBodyParts(bodyPartIds, perception, manager);
}

}} // namespace Pellora::HapticRenderer
