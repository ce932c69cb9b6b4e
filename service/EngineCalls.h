#pragma once
// Every engine export the backend calls, reached through one table of function pointers. The
// table starts out pointing at the exports imported from Vossa; tests replace entries to record
// the order of calls, while everything else runs on the real engine.
// The backend calls these only while holding pendingEventsMutex (after start-up).
#include "engine/api/Vossa.h"

namespace Vornel {

struct EngineCalls {
    decltype(&::Init) Init = &::Init;
    decltype(&::AddHM) AddHM = &::AddHM;
    decltype(&::DeleteHM) DeleteHM = &::DeleteHM;
    decltype(&::EventOverride) EventOverride = &::EventOverride;
    decltype(&::PlayEvent) PlayEvent = &::PlayEvent;
    decltype(&::StopEvent) StopEvent = &::StopEvent;
    decltype(&::StopAllEvents) StopAllEvents = &::StopAllEvents;
    decltype(&::ClearEvent) ClearEvent = &::ClearEvent;
    decltype(&::ComputeAllEvents) ComputeAllEvents = &::ComputeAllEvents;
    decltype(&::RemoveAllTargetsFromEvent) RemoveAllTargetsFromEvent = &::RemoveAllTargetsFromEvent;
    decltype(&::AddTargetToEventMarshal) AddTargetToEventMarshal = &::AddTargetToEventMarshal;
    decltype(&::SetTargetIntensityMarshal) SetTargetIntensityMarshal = &::SetTargetIntensityMarshal;
    decltype(&::SetEventLoop) SetEventLoop = &::SetEventLoop;
    decltype(&::RemoveTargetFromEventMarshal) RemoveTargetFromEventMarshal = &::RemoveTargetFromEventMarshal;
};

// The process-wide table.
EngineCalls& Engine();

} // namespace Vornel
