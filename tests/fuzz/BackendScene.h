#pragma once
// What the backend harnesses share: a working folder whose "../HapticFolders/" holds copies of
// the profile fixtures, one real engine with two bench devices kept for the whole process and
// reset before every input, silenced console output, and a record of every material the backend
// adds, so that a harness can check that unloading every game leaves none behind.
#include "engine/api/Vossa.h"
#include "service/CommandProtocol.h"
#include "service/EngineCalls.h"
#include "service/PendingEvents.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>
#include <unistd.h>

namespace BackendScene {

namespace fs = std::filesystem;

inline std::vector<int>& AddedMaterials()
{
    static std::vector<int> ids;
    return ids;
}

inline int RecordedAddHM(const char* text)
{
    const int id = ::AddHM(text);
    if (id >= 0)
        AddedMaterials().push_back(id);
    return id;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline const std::vector<std::string>& Devices()
{
    static const std::vector<std::string> devices = {
        ReadFile(fs::path(VORNEL_DEVICE_FIXTURES) / "vest.json"),
        ReadFile(fs::path(VORNEL_DEVICE_FIXTURES) / "sleeve_left.json"),
    };
    return devices;
}

// A stream buffer that drops everything written to it.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline fs::path& Base()
{
    static fs::path base;
    return base;
}

// The profile root, made once per process and removed at its exit; the working folder is its
// sibling "work".
inline fs::path Root()
{
    static const fs::path root = [] {
        const fs::path base = fs::temp_directory_path() / ("vornel-fuzz-" + std::to_string(::getpid()));
        Base() = base;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Base(), ec);
        });
        fs::remove_all(base);
        fs::create_directories(base / "work");
        fs::copy(fs::path(VORNEL_SERVICE_FIXTURES), base / "HapticFolders", fs::copy_options::recursive);
        fs::current_path(base / "work");
        // Discarded, not collected: a long run prints without end.
        static NullBuffer sink;
        std::cout.rdbuf(&sink);
        Vornel::Engine().AddHM = &RecordedAddHM;
        // Adding the devices (parsing their descriptions, building the body trees) cost more than
        // a whole input: they are added once and outlive every input.
        Init();
        for (const std::string& device : Devices())
            AddDevice(device.c_str());
        return base / "HapticFolders";
    }();
    return root;
}

// The engine as Init and the devices leave it, as far as anything can tell: no game, material,
// event or queued play, every output buffer empty and the priority counter at 0 (an empty frame
// sets it). The cells keep the start time of their last render, which is harmless: a cell with
// empty buffers takes the time of its next render whether it had one or not. Only material ids
// go on counting, and nothing depends on their values. So an input does on this engine what it
// does alone in a fresh process.
inline void Begin()
{
    Root();
    Vornel::gameTables.clear();
    Vornel::activeGame.clear();
    Vornel::ClearPendingEvents();
    ClearActiveEvents();
    ClearInactiveEvents();
    ClearOutputBuffers(true);
    ComputeAllEvents(0.0);
    AddedMaterials().clear();
}

// One frame of the frame loop.
inline void Frame(double t)
{
    Vornel::PlayPendingEvents(t);
    ComputeAllEvents(t);
}

// Unloads every loaded game and checks that no material the backend added is left; the engine
// stays for the next input.
inline void End(double t)
{
    std::vector<std::string> games;
    for (const auto& game : Vornel::gameTables)
        games.push_back(game.first);
    for (const std::string& game : games)
        Vornel::ExecuteCommand("unload;" + game);
    Frame(t);
    for (int id : AddedMaterials())
        if (GetVibrationLength(id) != -999.0)
            std::abort(); // a material outlived every table that could reach it
    Vornel::gameTables.clear();
    Vornel::activeGame.clear();
    Vornel::ClearPendingEvents();
}

} // namespace BackendScene
