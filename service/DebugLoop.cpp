/*
 * Runs the pilot menu on its own thread. Start sets m_running and launches Run, which prints the
 * entries, reads an id and dispatches until m_running is cleared. Stop stops and joins the engine,
 * then clears m_running under m_stopMutex and notifies m_stopped, releasing a Run that reached end
 * of input and waits in WaitUntilStopped. The destructor waits for Run to return.
 */
#include "service/DebugLoop.h"

#include "service/BackendEngine.h"
#include "service/GameProfileLoader.h"
#include "service/PilotTexts.h"

#include <istream>
#include <limits>
#include <ostream>

namespace Vornel {

const std::map<int, std::string> pilotCommands = {
    {0, "Generate haptic folder example"},
    {1, "Listen to incoming commands (Haptics not playing while listening)"},
    {2, "Generate haptic folder from previously listened commands"},
    {3, "kill this app"},
};

namespace {

constexpr const char* kInputClosed =
    "Standard input closed: the pilot menu stops reading; the backend keeps running until it is ended.";

} // namespace

DebugLoop::DebugLoop(std::istream& in, std::ostream& out) : DebugLoop(in, out, kHapticFoldersRoot) {}

DebugLoop::DebugLoop(std::istream& in, std::ostream& out, std::string profileRoot)
    : m_in(in), m_out(out), m_root(std::move(profileRoot))
{
}

DebugLoop::~DebugLoop()
{
    // Run uses this object's members, so the thread must end before they are destroyed.
    if (m_thread.joinable())
        m_thread.join();
}

void DebugLoop::Init(BackendEngine* engine)
{
    // A second Init is ignored: the engine given first stays.
    if (m_initialized)
        return;
    m_running = false;
    m_initialized = true;
    m_engine = engine;
}

void DebugLoop::Start()
{
    // Before Init, or while the loop runs, Start does nothing.
    if (!m_initialized || m_running.load())
        return;
    m_running = true; // before the thread, so Run finds it set
    m_thread = std::thread(&DebugLoop::Run, this);
}

void DebugLoop::Join()
{
    if (m_initialized && m_thread.joinable())
        m_thread.join();
}

void DebugLoop::Stop()
{
    // The engine is joined before the menu is told to end; a null engine is skipped.
    if (m_engine != nullptr) {
        m_engine->Stop();
        m_engine->Join();
    }
    {
        // Clearing m_running under the lock WaitUntilStopped holds keeps the change from falling
        // between its check and its sleep, so the notify is never lost.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        if (m_initialized)
            m_running = false;
    }
    m_stopped.notify_all();
}

void DebugLoop::WaitUntilStopped()
{
    std::unique_lock<std::mutex> lock(m_stopMutex);
    m_stopped.wait(lock, [this] { return !m_running.load(); });
}

DebugLoop::Reply DebugLoop::ReadInt(int& value)
{
    // A failed read on a bad or finished stream is Closed; input like "abc" fails with text left,
    // so the line is dropped and NotANumber returned.
    if (m_in >> value)
        return Reply::Number;
    if (m_in.bad() || m_in.eof())
        return Reply::Closed;
    m_in.clear();
    m_in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return Reply::NotANumber;
}

bool DebugLoop::ReadChoice(int count, int& choice)
{
    for (;;) {
        const Reply reply = ReadInt(choice);
        if (reply == Reply::Closed)
            return false;
        // For count 2, only 0 and 1 are accepted; anything else asks again.
        if (reply == Reply::Number && choice >= 0 && choice < count)
            return true;
        m_out << "Invalid number. Please enter a number again:" << std::endl;
    }
}

void DebugLoop::Run()
{
    const int entries = static_cast<int>(pilotCommands.size());
    while (m_initialized && m_running.load()) {
        m_out << '\n' << kStarLine << "\n Vornel pilot\n" << kStarLine << "\n\n";
        m_out << " available commands : \n";
        for (const auto& entry : pilotCommands)
            m_out << entry.first << " - " << entry.second << '\n';
        m_out << " Please enter a command id : " << std::endl;

        int id = -1;
        const Reply reply = ReadInt(id);
        if (reply == Reply::Closed) {
            // Nobody can answer any more: stop asking, and keep serving the ring until ended.
            m_out << kInputClosed << std::endl;
            WaitUntilStopped();
            return;
        }
        // Ids are checked against the four entries here, so the switch's default sees only 3.
        if (reply == Reply::NotANumber || id < 0 || id >= entries) {
            m_out << " Invalid command number. \n" << std::endl;
            continue;
        }
        switch (id) {
        case 0:
            GenerateHapticFolderExample();
            break;
        case 1:
            StartListening();
            break;
        case 2:
            GenerateHapticFolderFromListenedCommands();
            break;
        default:
            // Entry 3 stops and joins the engine on this thread, then clears m_running so the loop
            // ends; Run is the only waiter, so no notify is needed.
            m_engine->Stop();
            m_engine->Join();
            m_running = false;
            break;
        }
    }
}

void DebugLoop::StartListening()
{
    m_out << kStarLine << "\nHaptic Listening\n" << kStarLine << "\n\n"
          << "Listener process started recoding the incoming events." << std::endl;
    // The menu returns at once; recording stays on until a complete folder generation calls
    // StopRecording.
    m_engine->StartRecording();
}

} // namespace Vornel
