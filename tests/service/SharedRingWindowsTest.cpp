// The Win32 pieces: text widening, the named ring mapping, and the listener over the real mapping
// and event fed by the ring producer program.
#include "BackendProcess.h"
#include "ProgramFakes.h"
#include "RingWriter.h"
#include "service/BackendEngine.h"
#include "service/CIridelicData.h"
#include "service/SharedMemoryChannel.h"
#include "service/ThreadPriority.h"
#include "service/ToWide.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <stdexcept>

namespace {

using Strings = std::vector<std::string>;

TEST(ToWide, ConvertsTextsOfAnyLength)
{
    EXPECT_EQ(Vornel::ToWide(""), L"");
    EXPECT_EQ(Vornel::ToWide("../HapticFolders/Game"), L"../HapticFolders/Game");
    const std::string longText(10000, 'n');
    const std::wstring wide = Vornel::ToWide(longText);
    EXPECT_EQ(wide, std::wstring(10000, L'n'));
}

// std::thread's native handle is a winpthreads handle, not the Win32 one SetThreadPriority needs.
TEST(ThreadPriority, RaisesTheWin32ThreadAboveNormal)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        while (!done)
            Sleep(1);
    });
    Vornel::RaiseToAboveNormal(thread);
    const HANDLE handle = static_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_ABOVE_NORMAL);
    done = true;
    thread.join();
}

TEST(CIridelicData, CreatesOrOpensTheRingAndZeroesItEachTime)
{
    Vornel::CIridelicData none;
    EXPECT_THROW(none.GetData(), std::runtime_error);

    Vornel::CIridelicData first;
    ASSERT_EQ(first.Create(), 0u);
    Vornel::CommandRing* ring = first.GetData();
    ring->m_writeIndex = 7;
    ring->m_slots[49][259] = u'x';

    Vornel::CIridelicData second;
    EXPECT_EQ(second.Create(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ring->m_writeIndex, 0u) << "the same memory, zeroed again";
    EXPECT_EQ(ring->m_slots[49][259], u'\0');
    EXPECT_EQ(second.Create(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a second Create replaces the first";
}

// Runs the ring producer with the arguments; its exit code.
DWORD RunProducer(const std::wstring& arguments)
{
    return RunToEnd(BinaryFolder() / L"RingProducer.exe", arguments, std::chrono::seconds(60));
}

TEST(SharedRing, ProducerCommandsReachTheListener)
{
    ProgramFakes::Reset();
    EXPECT_EQ(RunProducer(L"play;Nobody"), 2u) << "no ring without a backend";

    Vornel::BackendEngine engine(&Vornel::MakeSharedMemoryChannel);
    engine.Init(30);
    engine.Start();
    const auto executed = [](std::size_t n) {
        return ProgramFakes::WaitFor([n] { return ProgramFakes::Executed().size() >= n; }, std::chrono::seconds(30));
    };

    ASSERT_EQ(RunProducer(L"--wait 10000 --batch load;G active;G play;\x20AC"), 0u);
    ASSERT_TRUE(executed(3));
    ASSERT_EQ(RunProducer(L"--no-pulse play;Unpulsed"), 0u);
    ASSERT_TRUE(executed(4));
    ASSERT_EQ(RunProducer(L"--fill ab"), 0u);
    ASSERT_TRUE(executed(5));
    ASSERT_EQ(RunProducer(L"play;Back"), 0u);
    ASSERT_TRUE(executed(6));

    engine.Stop();
    engine.Join();
    const Strings seen = ProgramFakes::Executed();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(Strings(seen.begin(), seen.begin() + 4), (Strings{"load;G", "active;G", "play;\xAC", "play;Unpulsed"}));
    std::string filled;
    for (int i = 0; i < 130; ++i)
        filled += "ab";
    EXPECT_EQ(seen[4], filled);
    EXPECT_EQ(seen[5], "play;Back");
}

// A writer on the real mapping and event that tops the ring up as the listener reads (its output
// slowed) must not keep the backend from stopping.
TEST(SharedRing, StopsWhileAWriterNeverStopsWriting)
{
    ProgramFakes::Reset();
    Vornel::BackendEngine engine(&Vornel::MakeSharedMemoryChannel);
    engine.Init(30);
    engine.Start();

    HANDLE mapping = nullptr;
    HANDLE event = nullptr;
    ASSERT_TRUE(ProgramFakes::WaitFor([&] {
        if (mapping == nullptr)
            mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, Vornel::kRingMappingName);
        if (event == nullptr)
            event = OpenEventW(EVENT_MODIFY_STATE, FALSE, Vornel::kRingEventName);
        return mapping != nullptr && event != nullptr;
    }));
    auto* ring = static_cast<Vornel::CommandRing*>(
        MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Vornel::CommandRing)));
    ASSERT_NE(ring, nullptr);

    // The listener reads only what is written after it has taken its read index, a moment after
    // the event exists: write marks until the last one written has run (the ones before it have
    // run or never will), then start afresh.
    int marks = 0;
    const auto lastMarkRan = [&] {
        const Strings seen = ProgramFakes::Executed();
        return !seen.empty() && seen.back() == "mark;" + std::to_string(marks);
    };
    do {
        const std::string mark = "mark;" + std::to_string(++marks);
        RingProducer::Push(*ring, std::u16string(mark.begin(), mark.end()));
        PulseEvent(event);
    } while (!ProgramFakes::WaitFor(lastMarkRan, std::chrono::milliseconds(500)) && marks < 60);
    ASSERT_TRUE(lastMarkRan()) << marks << " marks written, the last never ran";
    ProgramFakes::Reset();

    std::atomic<std::size_t> copied{0};
    ProgramFakes::SetBeforeExecute([&](const std::string&) {
        ++copied;
        Sleep(1);
    });
    std::atomic<bool> writing{true};
    std::atomic<std::size_t> written{0};
    std::thread writer(
        [&] { RingProducer::KeepAhead(*ring, writing, written, copied, [&] { PulseEvent(event); }); });
    ASSERT_TRUE(ProgramFakes::WaitFor([] { return ProgramFakes::Executed().size() >= 200; }));

    std::atomic<bool> joined{false};
    std::thread stopper([&] {
        engine.Stop();
        engine.Join();
        joined = true;
    });
    // A hang check, not a timing goal: room for up to 50 slowed commands and the frame loop's end
    // under Wine on a loaded machine.
    const bool stopped = ProgramFakes::WaitFor([&] { return joined.load(); }, std::chrono::seconds(5));
    writing = false;
    writer.join();
    stopper.join();
    EXPECT_TRUE(stopped);
    const Strings seen = ProgramFakes::Executed();
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], "play;" + std::to_string(i));
    UnmapViewOfFile(ring);
    CloseHandle(event);
    CloseHandle(mapping);
}

} // namespace
