/*
 * Runs the backend engine's lifecycle: Init fixes the time base and frame period once, Start sets
 * the running flag and launches the frame timer and the listener thread, Stop clears the flag and
 * stops the timer, and Join waits for the listener. The listener opens a command channel from the
 * factory, waits for pulses and reads new ring slots, handing each text to Receive. Receive
 * records the text under m_recordedMutex in listen mode, or otherwise executes it outside that
 * lock. The destructor stops and joins, so the listener does not outlive the object.
 */
#include "service/BackendEngine.h"

#include "service/CommandProtocol.h"
#include "service/ListenedSignal.h"
#include "service/RingReader.h"
#include "service/ThreadPriority.h"

#include <algorithm>
#include <iostream>

namespace Vornel {

namespace {

void AppendOnce(std::vector<std::string>& list, std::string text)
{
    // A linear search keeps one copy of each text in each recorded list, in the order first seen.
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(std::move(text));
}

// The listener's wait per pulse, in milliseconds; it bounds how long the loop takes to notice that
// m_running was cleared.
constexpr std::uint32_t kListenerWaitMs = 2;

} // namespace

std::int32_t OnCommandReceived(std::string text)
{
    return ExecuteCommand(std::move(text));
}

BackendEngine::BackendEngine(CommandChannelFactory channelFactory) : m_channelFactory(std::move(channelFactory)) {}

BackendEngine::~BackendEngine()
{
    Stop();
    Join();
}

void BackendEngine::Init(std::int32_t frameTimeMs)
{
    if (m_initialized)
        return;
    m_startTime = std::chrono::steady_clock::now();
    m_frameTimer.Init(m_startTime, frameTimeMs);
    m_running = false;
    m_initialized = true;
    // The engine starts with recording off and both lists empty.
    StopRecording();
}

void BackendEngine::Start()
{
    if (!m_initialized || m_running.load())
        return;
    // Set before either thread starts, so neither finds the flag still clear.
    m_running = true;
    StopRecording();
    m_frameTimer.Start();
    m_listenerThread = std::thread(&BackendEngine::Listen, this);
    RaiseToAboveNormal(m_listenerThread);
}

void BackendEngine::Stop()
{
    // The exchange lets only the caller that clears the flag stop the timer, so repeated Stop
    // calls, the destructor's included, stop it once.
    if (!m_initialized || !m_running.exchange(false))
        return;
    m_frameTimer.Stop();
}

void BackendEngine::Join()
{
    if (!m_initialized)
        return;
    // Keeps two callers from joining the same thread at once, which std::thread does not allow.
    std::lock_guard<std::mutex> lock(m_joinMutex);
    if (m_listenerThread.joinable())
        m_listenerThread.join();
}

void BackendEngine::Listen()
{
    std::unique_ptr<CommandChannel> channel = m_channelFactory ? m_channelFactory() : nullptr;
    // Without a factory or an open channel, the loop is skipped and only the timer is stopped.
    if (channel && channel->Open()) {
        RingReader reader(channel->Ring());
        const auto receive = [this](std::string text) { Receive(text); };
        bool lapRead = false;
        while (m_running.load()) {
            // After a whole lap more may be waiting, already pulsed: read on without waiting.
            if (!lapRead && channel->Wait(kListenerWaitMs) == CommandChannel::Wake::Failed)
                break;
            // A pulse that came while a command ran woke nobody: read whenever the index moved,
            // after a time-out too.
            lapRead = reader.ReadNew(receive) == kRingSlotCount;
        }
    }
    // The timer is stopped whenever the listener ends, including after a failed open or wait.
    m_frameTimer.Stop();
}

void BackendEngine::Receive(const std::string& text)
{
    std::cout << ("Command Received : \"" + text + "\"\n") << std::flush;
    {
        // The recording check and the append happen under one lock, so StopRecording cannot clear
        // the lists between them and leave this text behind.
        std::lock_guard<std::mutex> lock(m_recordedMutex);
        if (m_recording.load()) {
            std::pair<char, std::string> signal = ParseListenedSignal(text);
            if (signal.first == 'e')
                AppendOnce(m_recordedEvents, std::move(signal.second));
            else if (signal.first == 'g')
                AppendOnce(m_recordedGames, std::move(signal.second));
            // A recorded command is not executed.
            return;
        }
    }
    try {
        // The recording lock is already released here, since executing takes the command execution
        // lock.
        OnCommandReceived(text);
    } catch (...) {
        // A command that fails to execute must not end the listener: the next slot still comes.
    }
}

std::vector<std::string> BackendEngine::RecordedEvents() const
{
    std::lock_guard<std::mutex> lock(m_recordedMutex);
    // Returns a copy, so the caller reads it without the lock while the listener may append.
    return m_recordedEvents;
}

std::vector<std::string> BackendEngine::RecordedGames() const
{
    std::lock_guard<std::mutex> lock(m_recordedMutex);
    return m_recordedGames;
}

void BackendEngine::StartRecording()
{
    std::lock_guard<std::mutex> lock(m_recordedMutex);
    m_recordedEvents.clear();
    m_recordedGames.clear();
    m_recording = true;
}

void BackendEngine::StopRecording()
{
    std::lock_guard<std::mutex> lock(m_recordedMutex);
    m_recording = false;
    m_recordedEvents.clear();
    m_recordedGames.clear();
}

} // namespace Vornel
