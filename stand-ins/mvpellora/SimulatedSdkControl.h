#pragma once
// In-process control of the simulated vendor SDK, for tests: extra C exports of MvPellora.dll
// (libMvPellora.so natively) beside its three entry points. Call them through a table resolved
// from the library the process has already loaded (MvSimControl below), or link the library.
// Texts are NUL-terminated UTF-8 and stay the caller's; out buffers are the caller's.
#include <cstdint>
#include <string>
#include <vector>

#if defined(_WIN32)
#if defined(MVSIM_BUILDING)
#define MVSIM_API __declspec(dllexport)
#else
#define MVSIM_API __declspec(dllimport)
#endif
#else
#define MVSIM_API __attribute__((visibility("default")))
#endif

// How MvSimArrive and MvSimLeave report the change through the registered callback.
enum MvSimHow : int {
    MvSimOnCaller = 0,              // now, on the calling thread
    MvSimOnSdkThread = 1,           // on the SDK's own thread, delayMs from now
    MvSimInsideRegisterCallback = 2, // on the caller's thread inside the next RegisterCallback
    MvSimInsideGetDevices = 3,      // on the caller's thread inside the next GetDevices
};

// One captured SendFrame.
struct MvSimFrameInfo {
    std::int64_t ms;     // since the library was loaded
    std::int32_t result; // the HRESULT returned (meaningless when threw)
    std::int32_t threw;  // 1: SendFrame raised an exception
    std::int32_t size;   // frame bytes
    char deviceId[128];  // NUL-terminated, cut at 127 bytes
};

extern "C" {

// Forgets the declared set, the in-memory capture, the call log, the destruction hook and every
// armed arrival or removal; the next root reads its devices afresh. 0.
MVSIM_API int MvSimReset(void);
// Declares the device set (the document format of README.md) for every root made from now on,
// until MvSimReset; the environment and files are then not read. 0, or -1 when unreadable.
MVSIM_API int MvSimDeclareDevices(const char* setJson);
// Adds one device (README format) to the current root's devices, replacing one of the same id;
// listed by GetDevices by the same rule as in a set (not when it is to arrive); its timed
// changes count from now when a callback is registered. 0, -1 unreadable, -2 no root.
MVSIM_API int MvSimAddDevice(const char* deviceJson);
// Makes a device arrive or leave (MvSimHow); the callback is called even when nothing changes.
// 0, -1 unknown id, -2 bad how or negative delay, -3 no root, -4 MvSimOnCaller without callback.
MVSIM_API int MvSimArrive(const char* id, int how, int delayMs);
MVSIM_API int MvSimLeave(const char* id, int how, int delayMs);
// Changes what a device's SendFrame does from now on. 0, or -1 for an unknown id.
MVSIM_API int MvSimSetSendFrame(const char* id, std::int32_t result, int throws);
// Changes the HRESULT of GetDevices (negative: fails, the list untouched). 0, -3 no root.
MVSIM_API int MvSimSetGetDevicesResult(std::int32_t result);

// Number of frames held in memory (the most recent 65536, or VORNEL_MVPELLORA_FRAMES_HELD).
MVSIM_API int MvSimCapturedFrames(void);
// Copies frame `index` (0 = oldest held): its record into info and up to byteCapacity bytes into
// bytes (may be null). The frame's size, or -1 for no such frame or a null info.
MVSIM_API int MvSimCapturedFrame(int index, MvSimFrameInfo* info, std::uint8_t* bytes, int byteCapacity);
// Drops the frames held in memory (the capture file stays). 0.
MVSIM_API int MvSimClearCapture(void);
// The call log, one call per line (README.md); copies at most capacity - 1 bytes and a NUL into
// out (may be null) and returns the whole log's length.
MVSIM_API int MvSimCallLog(char* out, int capacity);
// Root objects alive now.
MVSIM_API int MvSimLiveRoots(void);
// 1 while the SDK holds a registered callback, else 0.
MVSIM_API int MvSimHoldsCallback(void);
// Devices listed by GetDevices now.
MVSIM_API int MvSimPresentDevices(void);
// The folder given to SetDLLPath (empty when never called), as MvSimCallLog copies.
MVSIM_API int MvSimDllPath(char* out, int capacity);
// hook(context) runs inside every root object's destructor, before it returns (null: none).
MVSIM_API void MvSimOnRootDestroyed(void (*hook)(void* context), void* context);

} // extern "C"

// Every control export, resolved by name from the simulated SDK that the process has loaded.
struct MvSimControl {
#define MVSIM_CONTROL_EXPORTS(X)                                                                                    \
    X(MvSimReset) X(MvSimDeclareDevices) X(MvSimAddDevice) X(MvSimArrive) X(MvSimLeave) X(MvSimSetSendFrame)       \
    X(MvSimSetGetDevicesResult) X(MvSimCapturedFrames) X(MvSimCapturedFrame) X(MvSimClearCapture) X(MvSimCallLog)   \
    X(MvSimLiveRoots) X(MvSimHoldsCallback) X(MvSimPresentDevices) X(MvSimDllPath) X(MvSimOnRootDestroyed)
#define MVSIM_MEMBER(name) decltype(&::name) name = nullptr;
    MVSIM_CONTROL_EXPORTS(MVSIM_MEMBER)
#undef MVSIM_MEMBER

    // Fills every entry from the loaded library ("MvPellora.dll", natively "libMvPellora.so");
    // all or nothing. False when the library is not loaded or lacks an entry (named in error).
    bool Resolve(std::string* error = nullptr);

    // Conveniences over the exports.
    struct Frame {
        std::int64_t ms;
        std::string deviceId;
        std::int32_t result;
        bool threw;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Frame> Frames() const;
    std::string CallLog() const;
    std::string DllPath() const;
};
