#pragma once
// The console shared by the backend's threads: what a thread prints is held until it ends a line
// (or flushes), then written whole under one lock, so lines of two threads never mix. The wide
// stream's text joins the same lines, narrowed, so both streams keep their order.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

namespace Vornel {

class ConsoleLines {
public:
    // Puts itself in front of narrow's buffer, which then receives whole lines, and takes wide's
    // text too; both streams get their buffers back at destruction.
    ConsoleLines(std::ostream& narrow, std::wostream& wide);
    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;
    // Writes what any thread left without a line end, then gives the buffers back.
    ~ConsoleLines();

private:
    template <typename CharT>
    class Buffer;

    void Append(const char* text, std::size_t count);
    void Append(const wchar_t* text, std::size_t count);
    // The calling thread's pending text, written now (a prompt before input is read).
    void Flush();
    void WriteLocked(const std::string& text);

    std::ostream& m_narrow;
    std::wostream& m_wide;
    std::streambuf* m_target;
    std::wstreambuf* m_savedWide;
    std::mutex m_mutex; // guards m_pending and every write to m_target
    std::map<std::thread::id, std::string> m_pending;
    std::unique_ptr<std::streambuf> m_narrowBuffer;
    std::unique_ptr<std::wstreambuf> m_wideBuffer;
};

} // namespace Vornel
