#pragma once
// Shared aids of the backend core tests: a fresh engine and empty command state per test, a
// temporary profile root with the working directory beside it, a log of the engine calls the
// backend makes, and a capture of what it prints.
#include "engine/api/Vossa.h"
#include "service/CommandProtocol.h"
#include "service/EngineCalls.h"
#include "service/PendingEvents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace ServiceTests {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& text);
// A material document of the engine's material fixtures.
std::string MaterialText(const std::string& file);
// A device description of the bench's devices.
std::string DeviceText(const std::string& file);

// Records every engine call made through Vornel::Engine() as one line each (and passes it on to
// the real engine) while it lives, and apart the calls whose thread did not hold pendingEventsMutex.
class CallLog {
public:
    CallLog();
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    const Strings& Calls() const;
    const Strings& Unlocked() const;
    void Clear();

private:
    Vornel::EngineCalls m_saved;
};

// Collects what is written to std::cout while it lives.
class CoutCapture {
public:
    CoutCapture() : m_saved(std::cout.rdbuf(m_text.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(m_saved); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_saved;
};

// A target record as the profile loader makes it (sign 1).
inline Vornel::CommandData Target(int group, int side)
{
    Vornel::CommandData data;
    data.m_sign = 1;
    data.m_group = group;
    data.m_side = side;
    return data;
}

// Clears the game tables, the active game and the queue.
void ResetCommandState();

// Every test starts on a freshly initialised engine, no game loaded and an empty queue, in a
// working folder whose "../HapticFolders/" is a new, empty temporary folder.
class Backend : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The profile root ("../HapticFolders/" from the working folder).
    fs::path Root() const { return m_base / "HapticFolders"; }
    // Writes a file of a game's folder, making the folder.
    void WriteGameFile(const std::string& game, const std::string& file, const std::string& text) const;

private:
    fs::path m_base;
    fs::path m_savedDirectory;
};

} // namespace ServiceTests
