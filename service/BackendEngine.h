#pragma once
// The backend's engine object: the time base of every engine time, the frame timer, and the
// listener thread that reads the command ring and executes (or, in listen mode, records) what
// arrives.
//
// Lock order: the command execution lock (inside ExecuteCommand and LoadGeneratedGame) before
// pendingEventsMutex; the recording lock is never held while taking another.
#include "service/CommandChannel.h"
#include "service/FrameTimer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vornel {

class BackendEngine {
public:
    explicit BackendEngine(CommandChannelFactory channelFactory);
    BackendEngine(const BackendEngine&) = delete;
    BackendEngine& operator=(const BackendEngine&) = delete;
    ~BackendEngine();

    // Once: takes the time base and readies the frame timer with the period.
    void Init(std::int32_t frameTimeMs);
    // Starts the frame thread, then the listener thread, both above normal priority.
    void Start();
    // Clears the running flag and stops the frame timer (waiting for its thread).
    void Stop();
    // Waits for the listener thread to end.
    void Join();

    // The listener thread's body.
    void Listen();

    // Listen mode: while on, received commands are recorded instead of executed. Starting it clears
    // what was recorded; ending it clears it too, together with the flag, so that nothing the
    // listener receives meanwhile is left behind.
    void StartRecording();
    void StopRecording();
    bool IsRecording() const { return m_recording.load(); }
    std::vector<std::string> RecordedEvents() const;
    std::vector<std::string> RecordedGames() const;

    bool IsRunning() const { return m_running.load(); }
    FrameTimer& Frames() { return m_frameTimer; }
    SteadyTime StartTime() const { return m_startTime; }

    // Prints one received text, then records it (listen mode) or executes it.
    void Receive(const std::string& text);

private:

    std::atomic<bool> m_running{false};
    bool m_initialized = false;
    std::atomic<bool> m_recording{false};
    SteadyTime m_startTime{};
    FrameTimer m_frameTimer;
    std::thread m_listenerThread;
    std::vector<std::string> m_recordedEvents;
    std::vector<std::string> m_recordedGames;

    mutable std::mutex m_recordedMutex; // guards both recorded lists and changes of m_recording
    std::mutex m_joinMutex;             // one Join waits for the listener at a time
    CommandChannelFactory m_channelFactory;
};

// Executes one received command text; its result, which the listener ignores.
std::int32_t OnCommandReceived(std::string text);

} // namespace Vornel
