/*
 * Provides the backend core tests with file helpers, a log of engine calls and a per-test backend
 * fixture. CallLog puts logging wrappers into the shared Vornel::Engine() table and puts the saved
 * copy back when it is destroyed. Each wrapper writes one line to g_calls, and also to g_unlocked
 * when EngineMutexHeld() is false, then calls the real engine function. Backend::SetUp builds a
 * unique temporary tree, moves the working directory into it, restarts the engine and empties the
 * command state; TearDown undoes this in reverse order.
 */
#include "ServiceTestSupport.h"

#include "EngineMutexHeld.h"

#include <atomic>
#include <chrono>
#include <fstream>

namespace ServiceTests {

namespace {

// These logs are global because the wrappers are plain function pointers with no object to reach,
// and they outlive each CallLog.
Strings g_calls;
Strings g_unlocked;

// Writes each record as [sign group side], so sign 1, group 3, side 1 gives "[1 3 1]"; a null
// pointer or a count of zero or less gives an empty string.
std::string Records(const Vossa::Command* records, int count)
{
    std::ostringstream out;
    for (int i = 0; records && i < count; ++i)
        out << '[' << records[i].m_sign << ' ' << records[i].m_group << ' ' << records[i].m_side << ']';
    return out.str();
}

template <typename... Fields>
void Log(const Fields&... fields)
{
    std::ostringstream line;
    const char* separator = "";
    ((line << separator << fields, separator = " "), ...);
    g_calls.push_back(line.str());
    if (!EngineMutexHeld())
        g_unlocked.push_back(line.str());
}

bool LogInit()
{
    Log("Init");
    return ::Init();
}
// Logged after the call, unlike the other wrappers, so the line can carry the returned id, e.g.
// "AddHM=2".
int LogAddHM(const char* text)
{
    const int id = ::AddHM(text);
    Log("AddHM=" + std::to_string(id));
    return id;
}
bool LogDeleteHM(int id)
{
    Log("DeleteHM", id);
    return ::DeleteHM(id);
}
void LogEventOverride(int id, bool overrides)
{
    Log("EventOverride", id, overrides ? 1 : 0);
    ::EventOverride(id, overrides);
}
void LogPlayEvent(int id, double o0, double o1, double o2)
{
    Log("PlayEvent", id, o0, o1, o2);
    ::PlayEvent(id, o0, o1, o2);
}
void LogStopEvent(int id)
{
    Log("StopEvent", id);
    ::StopEvent(id);
}
void LogStopAllEvents()
{
    Log("StopAllEvents");
    ::StopAllEvents();
}
void LogClearEvent(int id)
{
    Log("ClearEvent", id);
    ::ClearEvent(id);
}
void LogComputeAllEvents(double t)
{
    Log("ComputeAllEvents", t);
    ::ComputeAllEvents(t);
}
void LogRemoveAllTargets(int id)
{
    Log("RemoveAllTargets", id);
    ::RemoveAllTargetsFromEvent(id);
}
void LogAddTarget(int id, const Vossa::Command* records, int count)
{
    Log("AddTarget", id, Records(records, count), count);
    ::AddTargetToEventMarshal(id, records, count);
}
void LogSetTargetIntensity(int id, const Vossa::Command* records, int count, double gain)
{
    Log("SetTargetIntensity", id, Records(records, count), count, gain);
    ::SetTargetIntensityMarshal(id, records, count, gain);
}
void LogSetEventLoop(int id, int loop)
{
    Log("SetEventLoop", id, loop);
    ::SetEventLoop(id, loop);
}
void LogRemoveTarget(int id, const Vossa::Command* records, int count)
{
    Log("RemoveTarget", id, Records(records, count), count);
    ::RemoveTargetFromEventMarshal(id, records, count);
}

} // namespace

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string MaterialText(const std::string& file)
{
    return ReadFile(fs::path(VORNEL_MATERIAL_FIXTURES) / file);
}

std::string DeviceText(const std::string& file)
{
    return ReadFile(fs::path(VORNEL_DEVICE_FIXTURES) / file);
}

// m_saved copies the table before any wrapper goes in, so the destructor restores whatever was
// there before.
CallLog::CallLog() : m_saved(Vornel::Engine())
{
    // Empties lines left by an earlier CallLog, since the logs are global.
    Clear();
    Vornel::EngineCalls& e = Vornel::Engine();
    e.Init = &LogInit;
    e.AddHM = &LogAddHM;
    e.DeleteHM = &LogDeleteHM;
    e.EventOverride = &LogEventOverride;
    e.PlayEvent = &LogPlayEvent;
    e.StopEvent = &LogStopEvent;
    e.StopAllEvents = &LogStopAllEvents;
    e.ClearEvent = &LogClearEvent;
    e.ComputeAllEvents = &LogComputeAllEvents;
    e.RemoveAllTargetsFromEvent = &LogRemoveAllTargets;
    e.AddTargetToEventMarshal = &LogAddTarget;
    e.SetTargetIntensityMarshal = &LogSetTargetIntensity;
    e.SetEventLoop = &LogSetEventLoop;
    e.RemoveTargetFromEventMarshal = &LogRemoveTarget;
}

CallLog::~CallLog()
{
    // Restores the whole table; the recorded lines remain until the next Clear or CallLog.
    Vornel::Engine() = m_saved;
}

const Strings& CallLog::Calls() const
{
    return g_calls;
}

const Strings& CallLog::Unlocked() const
{
    return g_unlocked;
}

void CallLog::Clear()
{
    g_calls.clear();
    g_unlocked.clear();
}

void ResetCommandState()
{
    Vornel::gameTables.clear();
    Vornel::activeGame.clear();
    Vornel::ClearPendingEvents();
}

void Backend::SetUp()
{
    static std::atomic<int> counter{0};
    // The steady-clock count plus a process-wide counter keep the folder name distinct for each
    // test in one run.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_base = fs::temp_directory_path() /
             ("vornel-core-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    // HapticFolders and work are siblings, so "../HapticFolders/" seen from the working folder is
    // Root().
    fs::create_directories(Root());
    fs::create_directories(m_base / "work");
    m_savedDirectory = fs::current_path();
    fs::current_path(m_base / "work");
    // Quit before Init, so each test starts from a fresh Init whatever an earlier test left
    // running.
    Quit();
    ASSERT_TRUE(Init());
    ResetCommandState();
}

void Backend::TearDown()
{
    ResetCommandState();
    Quit();
    // The working directory lies inside m_base, so it is moved out before the tree is removed; the
    // error_code overload keeps a failed removal from throwing.
    fs::current_path(m_savedDirectory);
    std::error_code ec;
    fs::remove_all(m_base, ec);
}

void Backend::WriteGameFile(const std::string& game, const std::string& file, const std::string& text) const
{
    // Creates the game's folder under Root() when needed, then overwrites the file.
    fs::create_directories(Root() / game);
    WriteFile(Root() / game / file, text);
}

} // namespace ServiceTests
