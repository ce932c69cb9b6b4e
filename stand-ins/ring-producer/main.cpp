// A stand-in for the lighting SDK's side: writes command texts into the backend's command ring and
// pulses its event. See README.md for the options.
#include "RingWriter.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

// Filled by Parse from the command line. By default the program pulses after every text, writes
// NUL-ended texts, leaves the write index alone and tries to open the mapping once.
struct Options {
    bool batch = false;
    bool pulse = true;
    bool timestamp = false;
    bool show = false;
    RingProducer::SlotEnd end = RingProducer::SlotEnd::Nul;
    bool setIndex = false;
    std::uint32_t index = 0;
    unsigned long waitMs = 0;
    unsigned long delayMs = 0;
    std::vector<std::u16string> texts;
};

int Usage()
{
    std::fputs("usage: RingProducer [--batch] [--no-pulse] [--fill] [--index N] [--wait MS] [--delay MS]\n"
               "                    [--timestamp] [--show] [text ...]\n",
               stderr);
    return 1;
}

// Base 0 also accepts the 0x and leading-0 octal forms, and the whole argument must be consumed,
// so "12ms" or an empty text is refused.
bool ParseNumber(const wchar_t* text, unsigned long long& value)
{
    wchar_t* end = nullptr;
    value = std::wcstoull(text, &end, 0);
    return end != text && *end == L'\0';
}

bool Parse(int argc, wchar_t** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        unsigned long long number = 0;
        const bool hasValue = i + 1 < argc;
        // An option whose value is missing or not a number falls through to the "--" prefix test
        // below, which fails the whole parse. After "--", every remaining argument is a text, even
        // one that starts with "--".
        if (arg == L"--batch")
            options.batch = true;
        else if (arg == L"--no-pulse")
            options.pulse = false;
        else if (arg == L"--fill")
            options.end = RingProducer::SlotEnd::Fill;
        else if (arg == L"--timestamp")
            options.timestamp = true;
        else if (arg == L"--show")
            options.show = true;
        else if (arg == L"--index" && hasValue && ParseNumber(argv[++i], number)) {
            options.setIndex = true;
            // A larger number keeps only its low 32 bits, and the index is not checked against the
            // ring size, so an out-of-range index can be written on purpose.
            options.index = static_cast<std::uint32_t>(number);
        } else if (arg == L"--wait" && hasValue && ParseNumber(argv[++i], number))
            options.waitMs = static_cast<unsigned long>(number);
        else if (arg == L"--delay" && hasValue && ParseNumber(argv[++i], number))
            options.delayMs = static_cast<unsigned long>(number);
        else if (arg == L"--")
            for (++i; i < argc; ++i)
                options.texts.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
        else if (arg.rfind(L"--", 0) == 0)
            return false;
        else
            options.texts.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
    }
    return true;
}

// System time in microseconds since 1970, to compare with other programs' clocks.
long long NowMicroseconds()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    // FILETIME counts 100-nanosecond ticks since 1601; dividing by 10 gives microseconds, and the
    // subtraction moves the origin to 1970.
    const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks / 10 - 11644473600000000LL;
}

void Pulse(HANDLE event, const Options& options)
{
    if (!options.pulse)
        return;
    if (options.timestamp)
        std::printf("pulse %lld\n", NowMicroseconds());
    PulseEvent(event);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    if (!Parse(argc, argv, options))
        return Usage();

    HANDLE mapping = nullptr;
    // With the default wait of 0, the loop below tries once; otherwise it retries every 20 ms
    // until the backend has created the mapping or the deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.waitMs);
    for (;;) {
        mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, Vornel::kRingMappingName);
        if (mapping != nullptr || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (mapping == nullptr) {
        std::fprintf(stderr, "RingProducer: no command ring (is the backend running?), error %lu\n", GetLastError());
        // Exit code 2 tells a missing ring apart from the usage error's 1.
        return 2;
    }
    auto* ring = static_cast<Vornel::CommandRing*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0,
                                                                   sizeof(Vornel::CommandRing)));
    // PulseEvent needs modify-state access to the event.
    const HANDLE event = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, Vornel::kRingEventName);
    if (ring == nullptr || event == nullptr) {
        std::fprintf(stderr, "RingProducer: cannot open the ring or its event, error %lu\n", GetLastError());
        return 2;
    }

    if (options.setIndex)
        RingProducer::SetRawWriteIndex(*ring, options.index);
    for (std::size_t i = 0; i < options.texts.size(); ++i) {
        // The delay falls only between texts, never before the first one.
        if (i > 0 && options.delayMs > 0)
            Sleep(options.delayMs);
        RingProducer::Push(*ring, options.texts[i], options.end);
        if (!options.batch)
            Pulse(event, options);
    }
    // In batch mode a single pulse follows the last text, and with no texts nothing is pulsed.
    if (options.batch && !options.texts.empty())
        Pulse(event, options);
    // This prints the index stored after the writes; with no texts and --index, it is the raw
    // value that was set.
    if (options.show)
        std::printf("write index %u\n", Vornel::LoadWriteIndex(*ring));
    std::fflush(stdout);

    UnmapViewOfFile(ring);
    CloseHandle(event);
    CloseHandle(mapping);
    return 0;
}
