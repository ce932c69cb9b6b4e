#pragma once
// The exported C interface of the provider plug-in Pellora.MorvaneProvider: seven functions with
// plain, undecorated names. Codes: -10 not initialised, -11 a device refused a frame, -12 no such
// device, -1 a device raised an exception. Arrays passed in stay the caller's.
#include <cstdint>

#if defined(_WIN32)
#if defined(MORVANE_PROVIDER_BUILDING)
#define MORVANE_PROVIDER_API __declspec(dllexport)
#else
#define MORVANE_PROVIDER_API __declspec(dllimport)
#endif
#else
#define MORVANE_PROVIDER_API __attribute__((visibility("default")))
#endif

extern "C" {

// Loads the SDK and registers every device with the engine (Init it first); true when initialised.
MORVANE_PROVIDER_API bool ProviderInit();
// Initialised and at least one device registered.
MORVANE_PROVIDER_API bool ProviderIsPresent();
// Sends every device its frame of the engine's last computed frame; nothing when not initialised.
MORVANE_PROVIDER_API void ProviderRenderHaptics();
// Releases the registry and the SDK; always true.
MORVANE_PROVIDER_API bool ProviderClean();
// The frame size in bytes stored for the device at index; -10, -12.
MORVANE_PROVIDER_API int GetMaxFrameSize(int deviceIndex);
// Writes the device's frame decoding data to out (2 + 3 x actuators ints per body part); 0, -10, -12.
MORVANE_PROVIDER_API int GetFrameDecodingData(int* out, int deviceIndex);
// Sends every device its frame, copying the frame of the deviceIndex-th device that had one to out
// (room for its GetMaxFrameSize bytes); the size of the last frame sent, -10, -11, -12 or -1.
MORVANE_PROVIDER_API int RenderHapticsDebug(std::uint8_t* out, int deviceIndex);

} // extern "C"
