/*
 * Keeps the library's export names in one X-macro list, so a count, a compile-time check and a
 * loader's name table can all be expanded from the same list. The file expands the list once to
 * sum the names at compile time and compares the sum with 53. Adding or removing a name without
 * changing that number stops the build.
 */
#pragma once
// The names the library exports, in one list: X(name) for each of the 53. Loaders resolve them by
// name from this list; the library checks that each names a declared export.
#define VOSSA_EXPORT_NAMES(X)                                                                                       \
    X(Init) X(Quit)                                                                                                 \
    X(AddHM) X(UpdateHM) X(DeleteHM) X(AddParametricEffect) X(GetGlobalIntensity) X(SetGlobalIntensity)             \
    X(GetVibrationAmp) X(GetVibrationAmpAdvanced) X(GetVibrationFreq) X(GetVibrationFreqAdvanced)                   \
    X(GetVibrationLength) X(GetTextureAmp) X(GetTextureAmpAdvanced) X(GetTextureFreq) X(GetTextureFreqAdvanced)     \
    X(GetTextureLength) X(GetStiffnessAmp) X(GetStiffnessFreq)                                                      \
    X(PlayEvent) X(StopEvent) X(StopAllEvents) X(ClearEvent) X(ClearActiveEvents) X(ClearInactiveEvents)            \
    X(ComputeAllEvents) X(EventOverride) X(SetEventIntensity) X(SetEventLoop) X(SetEventOffsets)                    \
    X(AddTargetToEvent) X(AddTargetToEventMarshal) X(RemoveTargetFromEvent) X(RemoveTargetFromEventMarshal)         \
    X(RemoveAllTargetsFromEvent) X(SetTargetIntensity) X(SetTargetIntensityMarshal) X(UpdateEventPositions)         \
    X(UpdateEventPositionsMarshal) X(TransientsPlayedOnThoseBodyparts)                                              \
    X(AddDevice) X(CreateBodyPart) X(AddBodyPart) X(DeleteBodyPart)                                                 \
    X(GetOutputBuffer) X(GetOutputBufferReferenceAsVector) X(GetOutputBufferSize) X(GetVectorStartingTime)          \
    X(ClearOutputBuffers) X(GetFrameSize) X(GetPelloraHapticFrame) X(GetPelloraFrameDecodingData)

// Each name becomes +1, so the expansion reads 0 +1 +1 ... and sums to the number of names.
#define VOSSA_COUNT_ONE(name) +1
constexpr int kVossaExportCount = 0 VOSSA_EXPORT_NAMES(VOSSA_COUNT_ONE);
#undef VOSSA_COUNT_ONE
// A name added to or removed from the list without this number being changed fails compilation
// here.
static_assert(kVossaExportCount == 53, "the library exports 53 functions");
