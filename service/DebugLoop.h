#pragma once
// The pilot menu on the console: generate the example profile folder, record incoming commands,
// generate a profile folder from what was recorded, or stop the backend. It runs on a thread of
// its own; main waits for it, so ending it ends the program.
#include <atomic>
#include <condition_variable>
#include <iosfwd>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace Vornel {

class BackendEngine;

// The menu entries, shown in ascending order.
extern const std::map<int, std::string> pilotCommands;

class DebugLoop {
public:
    // Game profiles in the loader's root folder.
    DebugLoop(std::istream& in, std::ostream& out);
    // Game profiles in profileRoot, a folder ending with '/'.
    DebugLoop(std::istream& in, std::ostream& out, std::string profileRoot);
    DebugLoop(const DebugLoop&) = delete;
    DebugLoop& operator=(const DebugLoop&) = delete;
    ~DebugLoop();

    void Init(BackendEngine* engine);
    // Starts the pilot thread on Run.
    void Start();
    // Waits for the pilot thread.
    void Join();
    // Stops the engine object and ends the menu (also one that stopped reading at end of input).
    void Stop();

    // The menu loop. At end of input it says so once and stops reading, keeping the backend
    // running until Stop.
    void Run();

    void StartListening();
    void GenerateHapticFolderExample();
    void GenerateHapticFolderFromListenedCommands();

private:
    enum class Reply { Number, NotANumber, Closed };

    // Reads one int; a reply that is not a number has the error state cleared and its line dropped.
    Reply ReadInt(int& value);
    // Reads ints until one lies in [0, count); false at end of input.
    bool ReadChoice(int count, int& choice);
    // Asks for a game name until one is accepted; false at end of input.
    bool ReadGameName(const std::string& takenMessage, bool refuseEmpty, std::string& name);
    bool ChooseGameName(std::string& name);
    void WaitUntilStopped();

    std::atomic<bool> m_running{false};
    bool m_initialized = false;
    std::thread m_thread;
    BackendEngine* m_engine = nullptr;

    std::istream& m_in;
    std::ostream& m_out;
    const std::string m_root;
    std::mutex m_stopMutex; // with m_stopped: a menu that stopped reading waits for Stop
    std::condition_variable m_stopped;
};

} // namespace Vornel
