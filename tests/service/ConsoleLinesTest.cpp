// The console shared by threads: every line whole, each thread's text in its own order, partial
// text joined with its continuation or written when flushed.
#include "service/ConsoleLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A final line without a line end is still returned, and a trailing '\n' adds no empty line.
Strings Lines(const std::string& text)
{
    Strings lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Two threads print many lines in pieces at once on the program's streams, one of them mixing
// the narrow and the wide stream within its lines.
TEST(ConsoleLines, LinesOfTwoThreadsReachTheConsoleWholeAndInOrder)
{
    // There are many lines so the two threads' writes are very likely to interleave.
    constexpr int kLines = 20000;
    testing::internal::CaptureStdout();
    {
        // The console lives in this scope, so the streams are given back before the captured text
        // is read.
        Vornel::ConsoleLines console(std::cout, std::wcout);
        std::atomic<int> ready{0};
        // Each thread counts itself in and then spins until both have arrived, so their writes
        // overlap from the start.
        const auto startTogether = [&ready] {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
        };
        std::thread menu([&] {
            startTogether();
            for (int i = 0; i < kLines; ++i)
                std::cout << "menu " << i << " - " << "Generate haptic folder example" << '\n';
        });
        std::thread listener([&] {
            startTogether();
            for (int i = 0; i < kLines; ++i) {
                // This line's start has no line end and is held. The wide text from the same
                // thread then continues it and ends it.
                std::cout << "listener " << i << ' ';
                std::wcout << L"Creating File Object...\n" << std::flush;
            }
        });
        menu.join();
        listener.join();
    }
    const Strings lines = Lines(testing::internal::GetCapturedStdout());
    // Exactly two lines per iteration means no line was split or merged with another.
    ASSERT_EQ(lines.size(), 2u * kLines);
    int menuNext = 0;
    int listenerNext = 0;
    // Order is checked only within each thread's own numbering. The two threads may interleave in
    // any way.
    for (const std::string& line : lines) {
        if (line.rfind("menu ", 0) == 0)
            ASSERT_EQ(line, "menu " + std::to_string(menuNext++) + " - Generate haptic folder example");
        else
            ASSERT_EQ(line, "listener " + std::to_string(listenerNext++) + " Creating File Object...");
    }
}

TEST(ConsoleLines, PartialTextWaitsForItsContinuationUnlessFlushed)
{
    std::ostringstream target;
    std::wostringstream wide;
    std::streambuf* const targetBuffer = target.rdbuf();
    {
        Vornel::ConsoleLines console(target, wide);
        // Partial text from the main thread is held and not yet written.
        target << "Error : SDK not found. ";
        std::thread([&] { target << "Command Received : \"play;A\"\n"; }).join();
        // The other thread's whole line is written at once, ahead of the main thread's pending
        // text.
        EXPECT_EQ(target.str(), "Command Received : \"play;A\"\n");
        target << "Haptic engine framerate in now " << 30;
        // The wide stream continues the same thread's narrow partial text, so "30" and "ms" join
        // on one line.
        wide << L"ms \n";
        EXPECT_EQ(target.str(), "Command Received : \"play;A\"\n"
                                "Error : SDK not found. Haptic engine framerate in now 30ms \n");

        // A flush writes the partial text out without waiting for a line end.
        target << " Please enter a command id : " << std::flush; // a prompt before input is read
        EXPECT_EQ(Lines(target.str()).back(), " Please enter a command id : ");
        std::thread([&] { target << "left without line end"; }).join();
        // The other thread's unfinished text stays held while the console exists.
        EXPECT_EQ(Lines(target.str()).back(), " Please enter a command id : ");
    }
    // Written at destruction, it lands on the same last line because the prompt had no line end.
    EXPECT_EQ(Lines(target.str()).back(), " Please enter a command id : left without line end")
        << "written when the console is given back";
    // The original buffer is back, so later writes go straight to the stream.
    EXPECT_EQ(target.rdbuf(), targetBuffer);
    target << "after";
    EXPECT_EQ(Lines(target.str()).back(), " Please enter a command id : left without line endafter");
}

} // namespace
