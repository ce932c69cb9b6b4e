// Exports that place device body parts, read the cells' output buffers and pack haptic frames.
#include "engine/api/EngineState.h"
#include "engine/api/Vossa.h"

#include <algorithm>
#include <cstring>

using namespace Pellora::HapticRenderer;
using namespace Pellora::HapticRenderer::Api;

extern "C" {

// The result is the size of what the manager's AddDevice returns. A null description, a missing
// manager and a throw all give 0.
int AddDevice(const char* description)
{
    if (description == nullptr)
        return 0;
    return Guarded(g_bodyTreeManager, 0,
                   [&](BodyTreeManager& m) { return static_cast<int>(m.AddDevice(description).size()); });
}

bool CreateBodyPart(int perception, int bodyPartId, int sizeX, int sizeY, int sizeZ, double sampleRate, bool hd,
                    bool frequency, bool transients, int protocol)
{
    return Guarded(g_bodyTreeManager, false, [&](BodyTreeManager& m) {
        return m.CreateBodyPart(perception, bodyPartId, sizeX, sizeY, sizeZ, sampleRate, hd, frequency, transients,
                                protocol);
    });
}

bool AddBodyPart(int perception, int bodyPartId, int sizeX, int sizeY, int sizeZ, double sampleRate, bool hd,
                 bool frequency, bool transients, bool streamed)
{
    // The streamed flag picks the protocol: SampleRateStream when streamed, EventRender otherwise.
    return CreateBodyPart(perception, bodyPartId, sizeX, sizeY, sizeZ, sampleRate, hd, frequency, transients,
                          streamed ? SampleRateStream : EventRender);
}

bool DeleteBodyPart(int perception, int bodyPartId)
{
    return Guarded(g_bodyTreeManager, false, [&](BodyTreeManager& m) { return m.DeleteBodyPart(perception, bodyPartId); });
}

void GetOutputBuffer(double* out, int maxCount, int perception, int bodyPartId, int x, int /*y*/, int z,
                     int bufferType)
{
    // A null out or a maxCount below 1 returns before the manager is touched.
    const std::size_t capacity = ReadableCount(out, maxCount);
    if (capacity == 0)
        return;
    Guarded(g_bodyTreeManager, kNothing, [&](BodyTreeManager& m) {
        // The manager receives the coordinates as z, then x; y is ignored. When there is no
        // buffer, out is left unchanged, and at most min(maxCount, buffer size) values are copied.
        if (const Actuator::Buffer* buffer = m.GetOutputBuffer(perception, bodyPartId, z, x, bufferType))
            std::copy_n(buffer->data(), std::min(capacity, buffer->size()), out);
    });
}

Vossa::Buffer* GetOutputBufferReferenceAsVector(int perception, int bodyPartId, int x, int /*y*/, int z,
                                                int bufferType)
{
    // Hands out the manager's buffer pointer itself. The result is null without a manager or on a
    // throw.
    return Guarded(g_bodyTreeManager, static_cast<Vossa::Buffer*>(nullptr),
                   [&](BodyTreeManager& m) { return m.GetOutputBuffer(perception, bodyPartId, z, x, bufferType); });
}

int GetOutputBufferSize(int perception, int bodyPartId, int x, int /*y*/, int z, int bufferType)
{
    // -1 means there is no manager or the call threw.
    return Guarded(g_bodyTreeManager, -1, [&](BodyTreeManager& m) {
        return m.GetOutputBufferSize(perception, bodyPartId, z, x, bufferType);
    });
}

std::int64_t GetVectorStartingTime(int perception, int bodyPartId, int x, int /*y*/, int z)
{
    // std::int64_t{-1} makes Guarded's Result the 64-bit type the export returns.
    return Guarded(g_bodyTreeManager, std::int64_t{-1},
                   [&](BodyTreeManager& m) { return m.GetVectorStartingTime(perception, bodyPartId, z, x); });
}

void ClearOutputBuffers(bool force)
{
    Guarded(g_bodyTreeManager, kNothing, [&](BodyTreeManager& m) { m.ClearOutputBuffers(force); });
}

int GetFrameSize(const int* bodyPartIds, int count)
{
    return Guarded(g_bodyTreeManager, -1, [&](BodyTreeManager& m) {
        // A null id array or a count below 1 reaches the manager as zero ids.
        return m.GetFrameSize(bodyPartIds, ReadableCount(bodyPartIds, count));
    });
}

int GetPelloraHapticFrame(const int* bodyPartIds, int count, std::uint8_t* out)
{
    if (out == nullptr)
        return -1;
    return Guarded(g_bodyTreeManager, -1, [&](BodyTreeManager& m) {
        // The frame is never longer than GetFrameSize of the same ids, which the caller's buffer holds.
        if (!BuildHapticFrame(bodyPartIds, ReadableCount(bodyPartIds, count), m, g_frameScratch))
            return -1;
        const std::vector<std::uint8_t>& bytes = g_frameScratch.Bytes();
        // The frame is built into the shared scratch and then copied out whole; the byte count
        // written is returned.
        std::memcpy(out, bytes.data(), bytes.size());
        return static_cast<int>(bytes.size());
    });
}

int GetPelloraFrameDecodingData(int count, const int* bodyPartIds, int* out)
{
    if (out == nullptr)
        return -1;
    return Guarded(g_bodyTreeManager, -1, [&](BodyTreeManager& m) {
        std::vector<std::int32_t> data;
        // Every value appended is copied to out, however many there are; the result is 0 on
        // success and -1 without a manager or on a throw.
        AppendFrameDecodingData(bodyPartIds, ReadableCount(bodyPartIds, count), m, data);
        std::copy(data.begin(), data.end(), out);
        return 0;
    });
}

} // extern "C"
