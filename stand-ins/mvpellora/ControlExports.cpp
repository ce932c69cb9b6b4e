// The control exports: thin C doors onto the library's SimulatedSdk. No exception leaves them.
#include "SimulatedSdk.h"
#include "SimulatedSdkControl.h"

#include <algorithm>
#include <cstring>

namespace {

using MvSim::SimulatedSdk;

// Each export runs its body through this helper, so any exception becomes the given failure code
// instead of crossing the C boundary.
template <class Body>
int Guarded(int failure, Body body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Copies text as the exports promise: at most capacity - 1 bytes and a NUL; the full length.
int CopyText(const std::string& text, char* out, int capacity)
{
    if (out && capacity > 0) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<int>(text.size());
}

} // namespace

extern "C" {

MVSIM_API int MvSimReset(void)
{
    return Guarded(-1, [] {
        SimulatedSdk::Instance().Reset();
        return 0;
    });
}

MVSIM_API int MvSimDeclareDevices(const char* setJson)
{
    // A null text gives -1, and Declare's bool maps to 0 or -1.
    return Guarded(-1, [&] { return setJson && SimulatedSdk::Instance().Declare(setJson) ? 0 : -1; });
}

MVSIM_API int MvSimAddDevice(const char* deviceJson)
{
    // AddDevice's int is passed through unchanged; only a null text is mapped to -1 here.
    return Guarded(-1, [&] { return deviceJson ? SimulatedSdk::Instance().AddDevice(deviceJson) : -1; });
}

MVSIM_API int MvSimArrive(const char* id, int how, int delayMs)
{
    return Guarded(-1, [&] { return id ? SimulatedSdk::Instance().Report(id, MvSim::Change::Arrive, how, delayMs) : -1; });
}

MVSIM_API int MvSimLeave(const char* id, int how, int delayMs)
{
    return Guarded(-1, [&] { return id ? SimulatedSdk::Instance().Report(id, MvSim::Change::Leave, how, delayMs) : -1; });
}

MVSIM_API int MvSimSetSendFrame(const char* id, std::int32_t result, int throws)
{
    // Any nonzero throws value means true.
    return Guarded(-1, [&] { return id ? SimulatedSdk::Instance().SetSendFrame(id, result, throws != 0) : -1; });
}

MVSIM_API int MvSimSetGetDevicesResult(std::int32_t result)
{
    return Guarded(-1, [&] { return SimulatedSdk::Instance().SetGetDevicesResult(result); });
}

MVSIM_API int MvSimCapturedFrames(void)
{
    // The failure value is 0 here, so an exception reads as an empty capture rather than -1.
    return Guarded(0, [] { return SimulatedSdk::Instance().CapturedFrames(); });
}

// info is required, while bytes is optional. The full frame size is returned even when the buffer
// is smaller, so a caller can retry with enough room.
MVSIM_API int MvSimCapturedFrame(int index, MvSimFrameInfo* info, std::uint8_t* bytes, int byteCapacity)
{
    return Guarded(-1, [&] {
        if (!info)
            return -1;
        std::optional<MvSim::CapturedFrame> frame = SimulatedSdk::Instance().CapturedFrameAt(index);
        if (!frame)
            return -1;
        info->ms = frame->ms;
        info->result = frame->result;
        info->threw = frame->threw ? 1 : 0;
        info->size = static_cast<std::int32_t>(frame->bytes.size());
        // The device id is cut to fit info's fixed array and is always NUL-terminated.
        CopyText(frame->deviceId, info->deviceId, static_cast<int>(sizeof info->deviceId));
        if (bytes && byteCapacity > 0)
            std::memcpy(bytes, frame->bytes.data(), std::min(frame->bytes.size(), static_cast<std::size_t>(byteCapacity)));
        return info->size;
    });
}

MVSIM_API int MvSimClearCapture(void)
{
    return Guarded(-1, [] {
        SimulatedSdk::Instance().ClearCapture();
        return 0;
    });
}

MVSIM_API int MvSimCallLog(char* out, int capacity)
{
    return Guarded(-1, [&] { return CopyText(SimulatedSdk::Instance().CallLog(), out, capacity); });
}

MVSIM_API int MvSimLiveRoots(void)
{
    return Guarded(-1, [] { return SimulatedSdk::Instance().LiveRoots(); });
}

MVSIM_API int MvSimHoldsCallback(void)
{
    return Guarded(-1, [] { return SimulatedSdk::Instance().HoldsCallback() ? 1 : 0; });
}

MVSIM_API int MvSimPresentDevices(void)
{
    return Guarded(-1, [] { return SimulatedSdk::Instance().PresentDevices(); });
}

MVSIM_API int MvSimDllPath(char* out, int capacity)
{
    return Guarded(-1, [&] { return CopyText(SimulatedSdk::Instance().DllPath(), out, capacity); });
}

MVSIM_API void MvSimOnRootDestroyed(void (*hook)(void* context), void* context)
{
    // The export returns void, so the guard's result is dropped and a failure goes unreported.
    Guarded(-1, [&] {
        SimulatedSdk::Instance().OnRootDestroyed(hook, context);
        return 0;
    });
}

} // extern "C"
