/*
 * Records what the program's pieces ask of the backend core so tests can inspect it. Commands and
 * generated-game loads go into one text log and get a preset result. Queue playback,
 * ComputeAllEvents and render go into a frame log that notes whether the engine mutex was held.
 * All state is file-scope and guarded by logMutex, and the accessors return copies, so a test can
 * read while worker threads keep logging.
 */
#include "ProgramFakes.h"

#include "EngineMutexHeld.h"
#include "service/CommandProtocol.h"
#include "service/EngineCalls.h"
#include "service/PendingEvents.h"
#include "service/ProviderCalls.h"

#include <map>
#include <mutex>
#include <thread>

namespace {

std::mutex logMutex;
std::vector<std::string> executed;
std::vector<ProgramFakes::FrameCall> frameCalls;
std::function<void(const std::string&)> beforeExecute;
std::map<std::string, int> executeResults;

void LogFrame(char what, double t)
{
    const bool locked = ServiceTests::EngineMutexHeld();
    std::lock_guard<std::mutex> lock(logMutex);
    frameCalls.push_back({what, t, locked});
}

void FakeCompute(double t)
{
    LogFrame('c', t);
}

void FakeRender()
{
    LogFrame('r', 0.0);
}

bool FakeProviderInit()
{
    return true;
}

bool FakeProviderIsPresent()
{
    return true;
}

} // namespace

namespace ProgramFakes {

void Reset()
{
    std::lock_guard<std::mutex> lock(logMutex);
    executed.clear();
    frameCalls.clear();
    beforeExecute = nullptr;
    executeResults.clear();
}

void SetExecuteResult(const std::string& text, int result)
{
    std::lock_guard<std::mutex> lock(logMutex);
    executeResults[text] = result;
}

std::vector<std::string> Executed()
{
    std::lock_guard<std::mutex> lock(logMutex);
    return executed;
}

std::vector<FrameCall> FrameCalls()
{
    std::lock_guard<std::mutex> lock(logMutex);
    return frameCalls;
}

void SetBeforeExecute(std::function<void(const std::string&)> hook)
{
    std::lock_guard<std::mutex> lock(logMutex);
    beforeExecute = std::move(hook);
}

// Checks the condition before the clock, so a condition that already holds returns true even with
// a zero timeout; otherwise it rechecks every 2 ms and returns false once the deadline has passed.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace ProgramFakes

namespace Vornel {

std::queue<std::int32_t> pendingEvents;
EngineMutex pendingEventsMutex;

int ExecuteCommand(std::string text)
{
    // The hook is copied under logMutex but run without it, so a hook that blocks does not stall
    // Executed() or the frame log, and a hook that calls back into these functions cannot deadlock
    // on the mutex.
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        hook = beforeExecute;
    }
    if (hook)
        hook(text);
    std::lock_guard<std::mutex> lock(logMutex);
    executed.push_back(text);
    const auto result = executeResults.find(text);
    // Text with no SetExecuteResult entry answers 0.
    return result == executeResults.end() ? 0 : result->second;
}

int LoadGeneratedGame(const std::string& game)
{
    // Logged and looked up under a composite text, e.g. game G as "LoadGeneratedGame(G)", and the
    // before-execute hook is not run.
    const std::string call = "LoadGeneratedGame(" + game + ")";
    std::lock_guard<std::mutex> lock(logMutex);
    executed.push_back(call);
    const auto result = executeResults.find(call);
    return result == executeResults.end() ? 0 : result->second;
}

bool PlayPendingEvents(double t)
{
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    LogFrame('q', t);
    return true;
}

EngineCalls& Engine()
{
    // Only ComputeAllEvents is pointed at a logging function; the other members keep their default
    // values.
    static EngineCalls calls = [] {
        EngineCalls fake;
        fake.ComputeAllEvents = &FakeCompute;
        return fake;
    }();
    return calls;
}

ProviderCalls& Provider()
{
    // FakeProviderInit and FakeProviderIsPresent always answer true, and FakeRender logs an 'r'
    // call at time 0.
    static ProviderCalls calls{&FakeProviderInit, &FakeProviderIsPresent, &FakeRender};
    return calls;
}

} // namespace Vornel
