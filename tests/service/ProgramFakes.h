#pragma once
// Stand-ins for what the program's pieces call in the backend core and the provider: a recorded
// ExecuteCommand, the queue playback, and engine and provider tables whose frame calls are logged.
// Tests of the program's pieces link these instead of the core (the verb table is the real one).
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ProgramFakes {

// One logged call of the frame loop: 'q' queue playback, 'c' ComputeAllEvents, 'r' render, and
// whether the calling thread held pendingEventsMutex during it.
struct FrameCall {
    char what;
    double t;
    bool locked;
};

void Reset();
std::vector<std::string> Executed();
std::vector<FrameCall> FrameCalls();
// Runs before every recorded ExecuteCommand, on the executing thread (for example to block it); the
// recorded LoadGeneratedGame does not run it.
void SetBeforeExecute(std::function<void(const std::string&)> hook);
// What the recorded ExecuteCommand returns for text (0 until set; Reset clears every result). The
// generator's LoadGeneratedGame is recorded and answered as the text "LoadGeneratedGame(<game>)".
void SetExecuteResult(const std::string& text, int result);

// Polls condition until it holds or the time-out passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace ProgramFakes
