/*
 * Checks the backend name matcher against exact, case-changed, non-ASCII lookalike, longer,
 * shorter, empty and null names. Also checks that ReadProcessIds grows its buffer until a fake
 * system's whole list fits, and that it reports an enumeration failure after a single call.
 */
#include "BackendMatch.h"
#include "ProcessIdList.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using VornelKiller::IsBackendModuleName;

TEST(BackendMatch, OnlyTheExactBaseNameMatchesUnitForUnit)
{
    // U+0156 and U+FF56 have the low byte of 'V': a name of them is another program.
    const wchar_t latinR[] = {0x0156, L'o', L'r', L'n', L'e', L'l', L'.', L'e', L'x', L'e', 0};
    const wchar_t fullWidthV[] = {0xFF56, L'o', L'r', L'n', L'e', L'l', L'.', L'e', L'x', L'e', 0};
    // This name differs from the backend's only in its final unit, which lies outside ASCII.
    const wchar_t lastUnit[] = {L'V', L'o', L'r', L'n', L'e', L'l', L'.', L'e', L'x', 0x0165, 0};
    struct Case { const wchar_t* name; std::size_t count; bool matches; };
    // With count 9 the compared text stops before the final 'e' and fails the length check, while
    // count 10 without a NUL matches because count equals the name's length.
    const Case cases[] = {
        {L"Vornel.exe", 260, true},
        {L"Vornel.exe", 10, true}, // the count ends the name without a NUL
        {L"vornel.exe", 260, false},
        {L"VORNEL.EXE", 260, false},
        {latinR, 260, false},
        {fullWidthV, 260, false},
        {lastUnit, 260, false},
        {L"Vornel.exe.bak", 260, false},
        {L"Vornel.exe ", 260, false},
        {L"Vornel.ex", 260, false},
        {L"Vornel.exe", 9, false},
        {L"VornelKiller.exe", 260, false},
        {L"<unknown>", 260, false}, // what an unreadable name keeps
        {L"", 260, false},
        {nullptr, 260, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBackendModuleName(c.name, c.count), c.matches)
            << "case " << (&c - cases) << ", count " << c.count;
}

// A fake system process list of `total` ids, answering as the system does: as many as fit.
struct FakeSystem {
    std::vector<std::uint32_t> ids;
    int calls = 0;
    bool fail = false;
    // Copies as many ids as fit in capacityBytes / 4 and reports the bytes written, never more
    // than the capacity. For example, 5000 ids with 4096 bytes gives 1024 ids and 4096 bytes, a
    // full buffer, so the reader asks again.
    bool operator()(std::uint32_t* out, std::uint32_t capacityBytes, std::uint32_t* returned)
    {
        ++calls;
        if (fail)
            return false;
        const std::size_t fit = std::min<std::size_t>(ids.size(), capacityBytes / 4);
        std::copy(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(fit), out);
        *returned = static_cast<std::uint32_t>(fit * 4);
        return true;
    }
};

TEST(ProcessIdList, GrowsUntilEveryProcessIsSeen)
{
    // The totals sit around the first buffer of 1024 ids. 1023 reports 4092 bytes and stops on the
    // first call, 1024 fills it exactly and forces a second call with 2048, and 5000 grows 1024,
    // 2048, 4096, 8192.
    for (const std::size_t total : {std::size_t{0}, std::size_t{5}, std::size_t{1023}, std::size_t{1024},
                                    std::size_t{1025}, std::size_t{5000}}) {
        FakeSystem system;
        system.ids.resize(total);
        std::iota(system.ids.begin(), system.ids.end(), 0u);
        // Starting from a non-empty list checks that the result replaces it rather than appending,
        // so a total of 0 must end empty.
        std::vector<std::uint32_t> ids{99};
        // std::ref keeps this object's counters in use rather than a copy held inside the
        // std::function.
        ASSERT_TRUE(VornelKiller::ReadProcessIds(std::ref(system), ids)) << total;
        EXPECT_EQ(ids, system.ids) << total;
    }
}

TEST(ProcessIdList, FailureOfTheSystemIsReported)
{
    FakeSystem system;
    system.fail = true;
    std::vector<std::uint32_t> ids;
    EXPECT_FALSE(VornelKiller::ReadProcessIds(std::ref(system), ids));
    // A failed enumeration ends the read at once without a retry.
    EXPECT_EQ(system.calls, 1);
}

} // namespace
