#pragma once
// What the backend harnesses share: a working folder whose "../HapticFolders/" holds copies of
// the profile fixtures, one real engine with two bench devices kept for the whole process and
// reset before every input, silenced console output, and a record of every material the backend
// adds, so that a harness can check that unloading every game leaves none behind.
#include "engine/api/Vossa.h"
#include "service/CommandProtocol.h"
#include "service/EngineCalls.h"
#include "service/PendingEvents.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

// A profile loaded once and kept from input to input while no input unloads it: loading parses
// every material document again, which cost most of an input. What the load did to the events is
// recorded, so that Begin can put the events back as the load left them.
struct KeptGame {
    std::string name;
    bool loaded = false;
    bool recording = false;
    std::vector<std::pair<int, int>> eventCalls; // (id, override flag), or (id, -1) for ClearEvent
    std::vector<int> materials;                  // the ids its table holds
};

inline KeptGame& Kept()
{
    static KeptGame kept;
    return kept;
}

inline void RecordedEventOverride(int id, bool overrides)
{
    if (Kept().recording)
        Kept().eventCalls.emplace_back(id, overrides ? 1 : 0);
    ::EventOverride(id, overrides);
}

inline void RecordedClearEvent(int id)
{
    if (Kept().recording)
        Kept().eventCalls.emplace_back(id, -1);
    ::ClearEvent(id);
}

inline std::vector<int> TableMaterials(const std::string& game)
{
    std::vector<int> ids;
    const auto table = Vornel::gameTables.find(game);
    if (table != Vornel::gameTables.end())
        for (const auto& command : table->second)
            for (const Vornel::HapticCommand& entry : command.second)
                if (entry.m_hmId >= 0)
                    ids.push_back(entry.m_hmId);
    return ids;
}

// The kept game is still loaded with the table its load made (an input may unload it, or unload
// and load it again).
inline bool KeptGameIntact()
{
    const KeptGame& kept = Kept();
    return kept.loaded && Vornel::gameTables.count(kept.name) != 0 && TableMaterials(kept.name) == kept.materials;
}

inline bool IsKeptMaterial(int id)
{
    const KeptGame& kept = Kept();
    return std::find(kept.materials.begin(), kept.materials.end(), id) != kept.materials.end();
}

// Begin can only put back a vibration loop flag that its documents leave off.
inline void CheckLoopsOff(const fs::path& folder)
{
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        if (file.path().extension() != ".haps")
            continue;
        const nlohmann::json document = nlohmann::json::parse(ReadFile(file.path()), nullptr, false);
        const nlohmann::json* vibration = nullptr;
        if (document.contains("m_vibration"))
            vibration = &document["m_vibration"];
        else if (document.contains("vibration"))
            vibration = &document["vibration"];
        const char* key = document.contains("m_vibration") ? "m_loop" : "loop";
        if (vibration && vibration->contains(key) && (*vibration)[key] != 0 && (*vibration)[key] != false) {
            std::cerr << file.path() << ": a kept game's vibration must not loop\n";
            std::abort();
        }
    }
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
        Vornel::Engine().EventOverride = &RecordedEventOverride;
        Vornel::Engine().ClearEvent = &RecordedClearEvent;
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
// A kept game stays loaded: its table, its materials (their vibration loop flag, the one thing
// playing changes in a material, back to off as its documents have it) and the events its load
// made, replayed in order after the same empty frame a fresh load would follow.
inline void Begin()
{
    Root();
    KeptGame& kept = Kept();
    kept.loaded = KeptGameIntact(); // if not, Keep loads it afresh
    for (auto game = Vornel::gameTables.begin(); game != Vornel::gameTables.end();) {
        if (kept.loaded && game->first == kept.name) {
            ++game;
            continue;
        }
        // Whatever the last input left: a game it loaded again after unloading the kept one.
        for (int id : TableMaterials(game->first))
            ::DeleteHM(id);
        game = Vornel::gameTables.erase(game);
    }
    Vornel::activeGame.clear();
    Vornel::ClearPendingEvents();
    ClearActiveEvents();
    ClearInactiveEvents();
    ClearOutputBuffers(true);
    ComputeAllEvents(0.0);
    if (kept.loaded) {
        for (int id : kept.materials)
            SetEventLoop(id, 1);
        for (const auto& call : kept.eventCalls) {
            if (call.second < 0)
                ::ClearEvent(call.first);
            else
                ::EventOverride(call.first, call.second != 0);
        }
    }
    AddedMaterials().clear();
}

// Loads the game as "load;" would, once: later inputs find it as this load left it (see Begin).
// Its material documents must have their vibration loop off, which Begin restores.
inline void Keep(const std::string& game)
{
    KeptGame& kept = Kept();
    if (kept.loaded && kept.name == game)
        return;
    CheckLoopsOff(Root() / game);
    kept = KeptGame{game, false, true, {}, {}};
    Vornel::ExecuteCommand("load;" + game);
    kept.recording = false;
    if (Vornel::gameTables.count(game) == 0)
        return;
    kept.materials = TableMaterials(game);
    kept.loaded = true;
}

// One frame of the frame loop.
inline void Frame(double t)
{
    Vornel::PlayPendingEvents(t);
    ComputeAllEvents(t);
}

// Unloads every loaded game but a kept one and checks that no other material the backend added is
// left; the engine stays for the next input.
inline void End(double t)
{
    std::vector<std::string> games;
    const bool keep = KeptGameIntact();
    for (const auto& game : Vornel::gameTables)
        if (!(keep && game.first == Kept().name))
            games.push_back(game.first);
    for (const std::string& game : games)
        Vornel::ExecuteCommand("unload;" + game);
    Frame(t);
    for (int id : AddedMaterials())
        if (!(keep && IsKeptMaterial(id)) && GetVibrationLength(id) != -999.0)
            std::abort(); // a material outlived every table that could reach it
    Vornel::activeGame.clear();
    Vornel::ClearPendingEvents();
}

} // namespace BackendScene
