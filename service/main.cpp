// The backend: one instance per Windows session ("VornelLaunched" is a session name), the engine
// and the provider started in order, the frame loop and the ring listener running, and the pilot
// menu until "kill this app".
#include "service/BackendEngine.h"
#include "service/ConsoleLines.h"
#include "service/DebugLoop.h"
#include "service/EngineCalls.h"
#include "service/ProviderCalls.h"
#include "service/SharedMemoryChannel.h"

#include <windows.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t kFrameTimeMs = 30;

void ShowConsole(int command)
{
    if (const HWND console = GetConsoleWindow())
        ShowWindow(console, command);
}

} // namespace

int main()
{
    const std::string version = "1.1.0.3";

    const HANDLE launched = CreateEventW(nullptr, TRUE, FALSE, L"VornelLaunched");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (launched != nullptr)
            CloseHandle(launched);
        return 0;
    }

    // The pilot, the listener and the profile loader print from their own threads: whole lines.
    Vornel::ConsoleLines console(std::cout, std::wcout);

    ShowConsole(SW_HIDE);
    auto engine = std::make_unique<Vornel::BackendEngine>(&Vornel::MakeSharedMemoryChannel);
    auto pilot = std::make_unique<Vornel::DebugLoop>(std::cin, std::cout);
    ShowConsole(SW_SHOW);

    std::cout << "Welcome to the Iridel Tactra haptic backend version " << version << "\n\n" << std::flush;

    Vornel::Engine().Init();
    engine->Init(kFrameTimeMs);

    // Run as administrator: the SDK and what it loads must not come from the current directory.
    SetDllDirectoryW(L"");
    if (!Vornel::Provider().Init())
        std::cout << "Error : Morvane SDK not found/device not found. Press any touch to stop " << std::flush;
    std::cout << "Haptic engine framerate in now " << kFrameTimeMs << "ms \n"
              << "\nHaptic engine up. Kill this program to stop \n"
              << std::flush;
    if (!Vornel::Provider().IsPresent())
        std::cout << "Error : No provider/Device found ! \n" << std::flush;

    engine->Start();

    pilot->Init(engine.get());
    pilot->Start();
    pilot->Join();

    engine->Stop();
    engine->Join();
    if (launched != nullptr)
        CloseHandle(launched);
    return 0;
}
