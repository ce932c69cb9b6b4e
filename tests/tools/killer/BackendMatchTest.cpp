#include "BackendMatch.h"
#include "ProcessIdList.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using VornelKiller::IsBackendModuleName;
using VornelKiller::NarrowModuleName;

TEST(BackendMatch, OnlyTheExactBaseNameMatches)
{
    struct Case { const wchar_t* name; bool matches; };
    const Case cases[] = {
        {L"Vornel.exe", true},
        {L"vornel.exe", false},
        {L"VORNEL.EXE", false},
        {L"Vornel.exe.bak", false},
        {L"Vornel.ex", false},
        {L"VornelKiller.exe", false},
        {L"<unknown>", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBackendModuleName(c.name, 260), c.matches) << "name: " << NarrowModuleName(c.name, 260);
}

TEST(BackendMatch, NarrowingKeepsTheLowByteOfEachUnit)
{
    // U+0156 narrows to 'V' (0x56): the comparison is byte-wise on the narrowed text, no code page.
    const wchar_t name[] = {0x0156, L'o', L'r', L'n', L'e', L'l', L'.', L'e', L'x', L'e', 0};
    EXPECT_EQ(NarrowModuleName(name, 260), "Vornel.exe");
    EXPECT_TRUE(IsBackendModuleName(name, 260));
    // The count bounds the read even without a NUL.
    EXPECT_EQ(NarrowModuleName(L"Vornel.exe", 6), "Vornel");
    EXPECT_EQ(NarrowModuleName(nullptr, 10), "");
}

// A fake system process list of `total` ids, answering as the system does: as many as fit.
struct FakeSystem {
    std::vector<std::uint32_t> ids;
    int calls = 0;
    bool fail = false;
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
    for (const std::size_t total : {std::size_t{0}, std::size_t{5}, std::size_t{1023}, std::size_t{1024},
                                    std::size_t{1025}, std::size_t{5000}}) {
        FakeSystem system;
        system.ids.resize(total);
        std::iota(system.ids.begin(), system.ids.end(), 0u);
        std::vector<std::uint32_t> ids{99};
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
    EXPECT_EQ(system.calls, 1);
}

} // namespace
