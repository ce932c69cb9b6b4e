#pragma once
// The exported C interface of the engine library Vossa: 53 functions with C linkage and plain,
// undecorated names. The engine keeps its state in three singletons that Init creates (AddHM and
// UpdateHM call Init themselves) and Quit destroys; until then every export gives its failure
// value. No exception leaves an export. Texts and arrays passed in stay the caller's (except the
// pair arrays of AddParametricEffect, changed in place); nothing returned needs freeing.
// Callers serialise their calls: the library takes no lock.
//
// Units: times are seconds (double), positions metres, intensities plain factors; body-part ids
// are side x 100 + position code; perception 0 stiffness, 1 texture, 2 vibration (3: all trees
// where said). Command arrays are 12-byte records (sign, group, side) with a separate count.
#include "engine/runtime/Command.h"

#include <cstdint>
#include <vector>

#if defined(_WIN32)
#if defined(VOSSA_BUILDING)
#define VOSSA_API __declspec(dllexport)
#else
#define VOSSA_API __declspec(dllimport)
#endif
#else
#define VOSSA_API __attribute__((visibility("default")))
#endif

namespace Vossa {
using Command = Pellora::HapticRenderer::Command;
using CommandList = std::vector<Command>;
using Buffer = std::vector<double>;
} // namespace Vossa

extern "C" {

// ---- Lifecycle ----
// Creates the missing singletons (registry, body trees, events); true, false only when memory ran out.
VOSSA_API bool Init();
// Destroys every singleton with its materials, body parts and events; ids start again at 0.
VOSSA_API void Quit();

// ---- Materials ----
// Adds a .haps document (NUL-terminated JSON); the new material id; -1 for null, empty or unreadable text.
VOSSA_API int AddHM(const char* text);
// Reloads material id from a .haps document; false for null, empty or unreadable text or an unknown id.
VOSSA_API bool UpdateHM(int id, const char* text);
// Removes material id from the registry; false without engine or for an unknown id.
VOSSA_API bool DeleteHM(int id);
// Adds a vibration from (time, value) pairs and (time, gain, unused) triples, counts in doubles;
// shifts the pair times of both pair arrays in place; the new id, -1 on failure.
VOSSA_API int AddParametricEffect(double* amplitudes, int amplitudeCount, double* frequencies, int frequencyCount,
                                  double frequencyMin, double frequencyMax, const double* transients,
                                  int transientCount, bool loop);
// The global intensity factor; -1.0 without engine.
VOSSA_API double GetGlobalIntensity();
// Sets the global intensity factor (values not above 0 give 0); nothing without engine.
VOSSA_API void SetGlobalIntensity(double intensity);

// ---- Material queries: -1.0 without engine, -999.0 for an unknown id ----
// Vibration amplitude at time (s), HD mode of the material, transients included, times the global intensity.
VOSSA_API double GetVibrationAmp(int id, double time);
// Vibration amplitude at time (s); hdMode 0 material, 1 off, 2 on.
VOSSA_API double GetVibrationAmpAdvanced(int id, double time, int hdMode, bool transients);
// Vibration frequency (Hz) at time (s), HD mode of the material, transients included.
VOSSA_API double GetVibrationFreq(int id, double time);
// Vibration frequency (Hz) at time (s).
VOSSA_API double GetVibrationFreqAdvanced(int id, double time, int hdMode, bool transients);
// Length of the vibration in seconds; -1.0 for a material without vibration.
VOSSA_API double GetVibrationLength(int id);
// Texture amplitude at position (m), HD mode of the material, transients included.
VOSSA_API double GetTextureAmp(int id, double position);
// Texture amplitude at position (m).
VOSSA_API double GetTextureAmpAdvanced(int id, double position, int hdMode, bool transients);
// Texture frequency (Hz) at position (m), HD mode of the material, transients included.
VOSSA_API double GetTextureFreq(int id, double position);
// Texture frequency (Hz) at position (m).
VOSSA_API double GetTextureFreqAdvanced(int id, double position, int hdMode, bool transients);
// Length of the texture in the document's length unit; -1.0 for a material without texture.
VOSSA_API double GetTextureLength(int id);
// Stiffness amplitude at position (m).
VOSSA_API double GetStiffnessAmp(int id, double position);
// Stiffness frequency (Hz) at position (m).
VOSSA_API double GetStiffnessFreq(int id, double position);

// ---- Events (one per material id): nothing done without engine ----
// Plays event id; its material time is offset0 + the frame time of ComputeAllEvents.
VOSSA_API void PlayEvent(int id, double offset0, double offset1, double offset2);
// Stops the playing event id; it keeps its settings.
VOSSA_API void StopEvent(int id);
// Stops every playing event.
VOSSA_API void StopAllEvents();
// Forgets event id.
VOSSA_API void ClearEvent(int id);
// Forgets every playing event.
VOSSA_API void ClearActiveEvents();
// Forgets every idle event.
VOSSA_API void ClearInactiveEvents();
// Renders one frame at time (s on the caller's frame clock) into the output buffers.
VOSSA_API void ComputeAllEvents(double time);
// Sets whether event id silences earlier events on shared cells when played.
VOSSA_API void EventOverride(int id, bool overrides);
// Sets the gain of event id (values not above 0 give 0).
VOSSA_API void SetEventIntensity(int id, double intensity);
// Sets how often event id repeats (-1 until stopped); nothing for an id without event.
VOSSA_API void SetEventLoop(int id, int loopCount);
// Sets the three offsets (s) of event id.
VOSSA_API void SetEventOffsets(int id, double offset0, double offset1, double offset2);
// Adds a target of the commands to event id.
VOSSA_API void AddTargetToEvent(int id, Vossa::CommandList commands);
// AddTargetToEvent of count 12-byte records (a count below 1 reads none); a null array does nothing.
VOSSA_API void AddTargetToEventMarshal(int id, const Vossa::Command* commands, int count);
// Removes the commands from the targets of event id.
VOSSA_API void RemoveTargetFromEvent(int id, Vossa::CommandList commands);
// RemoveTargetFromEvent of count 12-byte records; null does nothing.
VOSSA_API void RemoveTargetFromEventMarshal(int id, const Vossa::Command* commands, int count);
// Removes every target of event id.
VOSSA_API void RemoveAllTargetsFromEvent(int id);
// Sets the gain of the target of the commands (added when missing).
VOSSA_API void SetTargetIntensity(int id, Vossa::CommandList commands, double intensity);
// SetTargetIntensity of count 12-byte records; null does nothing.
VOSSA_API void SetTargetIntensityMarshal(int id, const Vossa::Command* commands, int count, double intensity);
// Stores two positions on the target of the commands (added when missing).
VOSSA_API void UpdateEventPositions(int id, Vossa::CommandList commands, double position1, double position2);
// UpdateEventPositions of count 12-byte records; null does nothing.
VOSSA_API void UpdateEventPositionsMarshal(int id, const Vossa::Command* commands, int count, double position1,
                                           double position2);
// Whether a playing event plays transients of perception (3: any) on one of count body parts; false on failure.
VOSSA_API bool TransientsPlayedOnThoseBodyparts(int perception, const int* bodyPartIds, int count);

// ---- Devices and body parts ----
// Places the body parts of a device description (JSON); the number placed; 0 without engine or for null text.
VOSSA_API int AddDevice(const char* description);
// Adds a body part of max(sizeZ,1) rows of max(sizeX,1) x max(sizeY,1) cells; false when refused or without engine.
VOSSA_API bool CreateBodyPart(int perception, int bodyPartId, int sizeX, int sizeY, int sizeZ, double sampleRate,
                              bool hd, bool frequency, bool transients, int protocol);
// CreateBodyPart with protocol 0 when streamed, else 1.
VOSSA_API bool AddBodyPart(int perception, int bodyPartId, int sizeX, int sizeY, int sizeZ, double sampleRate, bool hd,
                           bool frequency, bool transients, bool streamed);
// Removes a body part from tree perception (3: all trees); true when a tree was selected.
VOSSA_API bool DeleteBodyPart(int perception, int bodyPartId);

// ---- Output buffers: x column, z row, y unused; bufferType 0 amplitude, 1 frequency, 2 transients ----
// Copies min(maxCount, size) doubles of the cell's buffer into the caller's out; nothing on failure.
VOSSA_API void GetOutputBuffer(double* out, int maxCount, int perception, int bodyPartId, int x, int y, int z,
                               int bufferType);
// The engine's own buffer (never free or resize it; valid while the body part exists); null on failure.
VOSSA_API Vossa::Buffer* GetOutputBufferReferenceAsVector(int perception, int bodyPartId, int x, int y, int z,
                                                          int bufferType);
// Number of doubles in the cell's buffer; 0 for no such buffer, -1 without engine.
VOSSA_API int GetOutputBufferSize(int perception, int bodyPartId, int x, int y, int z, int bufferType);
// The cell's start time in microseconds; -1 without engine, body part or start time, -2 outside the grid.
VOSSA_API std::int64_t GetVectorStartingTime(int perception, int bodyPartId, int x, int y, int z);
// Empties the output buffers of every tree (event-render cells only when forced).
VOSSA_API void ClearOutputBuffers(bool force);

// ---- Haptic frames: a count below 1 or a null id array counts as no ids ----
// Largest frame in bytes for the ids (at least 1); -1 without engine.
VOSSA_API int GetFrameSize(const int* bodyPartIds, int count);
// Writes the frame of the ids to out (sized by GetFrameSize of the same ids); its length, -1 when
// the ids yield no actuator, out is null or without engine (out untouched).
VOSSA_API int GetPelloraHapticFrame(const int* bodyPartIds, int count, std::uint8_t* out);
// Writes id, N and N triples (bands, points, transients) per held id to out; 0, -1 without engine or for a null out.
VOSSA_API int GetPelloraFrameDecodingData(int count, const int* bodyPartIds, int* out);

} // extern "C"
