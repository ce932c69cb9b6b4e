// The whole chain measured under Wine: Vornel.exe from the deliverables with the simulated SDK's
// eight wearables, commands written into its ring from this process, frames read back from the
// SDK's capture. Prints frame period, command latency, CPU cost and private bytes against their
// goals. Run by scripts/chain-bench.sh.
//
//   ChainBench <Vornel.exe> <SDK install folder> <scratch folder> [--seconds S] [--interval MS]
//              [--cycles N]
#include "BackendProcess.h"
#include "ChainCapture.h"
#include "ChainProfiles.h"
#include "ChainRing.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::chrono_literals;

// Command-line settings; the defaults give 70 s of playback at one command every 125 ms, followed
// by 1000 memory cycles.
struct Settings {
    fs::path vornel;
    fs::path sdk;
    fs::path scratch;
    double seconds = 70;
    int intervalMs = 125;
    int cycles = 1000;
};

// The three paths come first, then option and value pairs; an unknown option fails the parse, and
// a trailing option without a value is ignored.
bool Parse(int argc, wchar_t** argv, Settings& settings)
{
    if (argc < 4)
        return false;
    settings.vornel = argv[1];
    settings.sdk = argv[2];
    settings.scratch = argv[3];
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        // wcstod yields 0 for text that is not a number, which the final check rejects for seconds
        // and interval; cycles may be 0, which skips the memory cycles.
        const double value = std::wcstod(argv[i + 1], nullptr);
        if (option == L"--seconds")
            settings.seconds = value;
        else if (option == L"--interval")
            settings.intervalMs = static_cast<int>(value);
        else if (option == L"--cycles")
            settings.cycles = static_cast<int>(value);
        else
            return false;
    }
    return settings.seconds > 0 && settings.intervalMs > 0 && settings.cycles >= 0;
}

// Nearest-rank percentile over a sorted copy: with 10 values, p 0.95 gives rank 10 and index 9,
// and p 0.5 gives rank 5 and index 4. Rank 0 is clamped to the first value, and an empty list
// gives NaN.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

const char* Verdict(bool met)
{
    return met ? "goal met" : "GOAL MISSED";
}

bool InstallSdk(const fs::path& folder)
{
    HKEY key = nullptr;
    // The key is opened in the 32-bit registry view, and the stored size includes the string's
    // terminating null.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Morvane\\Pellora", 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const std::wstring text = fs::absolute(folder).make_preferred().wstring();
    const bool set = RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

// Kernel and user time of a process, in microseconds.
long long CpuMicroseconds(HANDLE process)
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user))
        return -1;
    const auto value = [](const FILETIME& t) {
        // FILETIME counts 100 ns ticks, so dividing by 10 gives microseconds; the function returns
        // -1 when the times cannot be read.
        return ((static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10;
    };
    return value(kernel) + value(user);
}

// Wine reports no private bytes for another process (its counters come from swap). There the
// backend's Unix process is found by its command line, and its anonymous resident memory, what
// its heap and private mappings hold, stands in for them.
long long UnixAnonymousBytes(const fs::path& exe)
{
    const std::string wanted = exe.string();
    std::error_code error;
    long long found = -1;
    // Under Wine the Z: drive exposes the Unix root, so this lists host processes; only entries
    // whose names are all digits are process directories.
    for (const fs::directory_entry& entry : fs::directory_iterator("Z:/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string first;
        // The first NUL-terminated field of cmdline is the program path, and only a process
        // started with exactly this path is taken; when several match, the last one read wins.
        if (!std::getline(cmdline, first, '\0') || first != wanted)
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            // RssAnon is given in kB, hence the factor 1024; the result stays -1 when no matching
            // process or line is found.
            if (line.rfind("RssAnon:", 0) == 0)
                found = std::atoll(line.c_str() + 8) * 1024;
        }
    }
    return found;
}

struct MemoryProbe {
    const char* what;
    long long bytes;
};

MemoryProbe PrivateBytes(HANDLE process, const fs::path& exe)
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    // A PrivateUsage of zero is treated as unreported, and the Unix measure is used with its own
    // label.
    if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)
        && counters.PrivateUsage > 0)
        return {"private bytes", static_cast<long long>(counters.PrivateUsage)};
    return {"anonymous resident memory of the Unix process (Wine reports no private bytes)", UnixAnonymousBytes(exe)};
}

// Follows the backend's "Command Received" lines, so that the writer never runs more than the
// ring holds ahead of the listener.
class Receipts {
public:
    explicit Receipts(const BackendProcess& backend) : m_backend(backend) {}
    // Waits until at most ahead of sent commands are unread; false when the backend stalls.
    bool WaitUntil(std::size_t sent, std::size_t ahead)
    {
        while (sent > m_received + ahead) {
            // Each match found from m_position counts as one received command. The next search
            // starts one character past the match, so the same line is never counted twice, and 30
            // s without a new line counts as a stall.
            const std::size_t at = m_backend.WaitFor("Command Received : ", 30s, m_position);
            if (at == std::string::npos)
                return false;
            m_position = at + 1;
            ++m_received;
        }
        return true;
    }

private:
    // Holds only a reference, so the backend must outlive this object.
    const BackendProcess& m_backend;
    std::size_t m_position = 0;
    std::size_t m_received = 0;
};

// The value ring.Send returned, which is later compared with capture frame times, and the index of
// the bench command sent.
struct Sent {
    long long at;
    int command;
};

int Run(const Settings& settings)
{
    // Each run starts from freshly written profiles and no capture file, so frames from an earlier
    // run cannot enter the results.
    const fs::path work = settings.scratch / "work";
    const fs::path capturePath = settings.scratch / "frames.txt";
    fs::create_directories(work);
    fs::remove_all(settings.scratch / "HapticFolders");
    Chain::WriteProfiles(settings.scratch / "HapticFolders");
    fs::remove(capturePath);
    // Setup failures return 2; a stalled ring or a nonzero backend exit returns 1.
    if (!InstallSdk(settings.sdk)) {
        std::fprintf(stderr, "ChainBench: cannot write the SDK's InstallDir\n");
        return 2;
    }

    BackendProcess::Options options;
    options.exe = settings.vornel;
    options.workingFolder = work;
    // The simulated SDK runs inside the backend: it keeps no frames in memory here (they go to
    // the capture file), so that the backend's memory is the backend's own.
    options.environment = {{L"VORNEL_MVPELLORA_CAPTURE", fs::absolute(capturePath).wstring()},
                           {L"VORNEL_MVPELLORA_CAPTURE_CLOCK", L"system-us"},
                           {L"VORNEL_MVPELLORA_CAPTURE_MAX_BYTES", L""},
                           {L"VORNEL_MVPELLORA_FRAMES_HELD", L"0"},
                           {L"VORNEL_MVPELLORA_DEVICES", L""}};
    BackendProcess backend(options);
    Chain::ChainRing ring;
    // The backend counts as started only when its transcript shows the engine line and the ring
    // opens, each within 60 s.
    if (!backend.Started() || backend.WaitFor("Haptic engine up", 60s) == std::string::npos || !ring.Open(60s)) {
        std::fprintf(stderr, "ChainBench: the backend did not start:\n%s\n", backend.Transcript().c_str());
        return 2;
    }
    // Any "Error" in the start-up transcript is taken to mean that no devices were found.
    if (backend.Transcript().find("Error") != std::string::npos) {
        std::fprintf(stderr, "ChainBench: the backend found no devices:\n%s\n", backend.Transcript().c_str());
        return 2;
    }
    Receipts receipts(backend);
    std::size_t sentCount = 0;
    ring.Send(std::string("load;") + Chain::kBenchGame);
    ring.Send(std::string("active;") + Chain::kBenchGame);
    sentCount += 2;
    // With ahead 0, both profile commands must be read before playback begins.
    if (!receipts.WaitUntil(sentCount, 0)) {
        std::fprintf(stderr, "ChainBench: the profile was not taken:\n%s\n", backend.Transcript().c_str());
        return 2;
    }
    std::this_thread::sleep_for(500ms);

    // Playback at a steady rate; command k sounds on wearable k % 8 only, which has been silent
    // for 7 intervals by then, so its first sounding frame after the write is this command's.
    std::printf("playing %d commands of %s, one every %d ms, for %.0f s ...\n", Chain::kBenchCommands,
                Chain::kBenchGame, settings.intervalMs, settings.seconds);
    std::fflush(stdout);
    // Play start is taken on the system microsecond clock that the capture uses, while sending is
    // scheduled on the steady clock.
    const long long playStart = Chain::SystemMicroseconds();
    const auto start = steady_clock::now();
    const auto end = start + duration_cast<steady_clock::duration>(duration<double>(settings.seconds));
    // CPU and wall time are sampled from 5 s into playback, so start-up work stays out of the
    // steady-state share.
    const auto warm = start + 5s;
    long long cpuWarm = -1, cpuEnd = -1;
    long long wallWarm = 0, wallEnd = 0;
    // A bare 30 ms sleep loop beside the backend: how much of the period's spread is the machine's.
    std::atomic<bool> playing{true};
    std::vector<double> referencePeriods;
    // referencePeriods is filled only by this thread and read only after the join below.
    std::thread reference([&] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); // as the frame thread
        while (playing.load()) {
            const auto before = steady_clock::now();
            std::this_thread::sleep_for(30ms);
            referencePeriods.push_back(duration<double, std::milli>(steady_clock::now() - before).count());
        }
    });
    std::vector<Sent> sent;
    for (int i = 0;; ++i) {
        // Due times count from start, not from the previous send, so late wake-ups do not add up:
        // at 125 ms, command 8 is due at 1000 ms.
        const auto due = start + milliseconds(static_cast<long long>(i) * settings.intervalMs);
        if (due >= end)
            break;
        std::this_thread::sleep_until(due);
        // The warm sample is taken at the first send at or after the 5 s mark.
        if (cpuWarm < 0 && steady_clock::now() >= warm) {
            cpuWarm = CpuMicroseconds(backend.Handle());
            wallWarm = Chain::SystemMicroseconds();
        }
        const int command = i % Chain::kBenchCommands;
        sent.push_back({ring.Send("play;" + Chain::BenchCommand(command)), command});
        ++sentCount;
    }
    std::this_thread::sleep_until(end);
    // The end samples are taken at the planned end, and the reference thread is stopped before the
    // capture is read.
    cpuEnd = CpuMicroseconds(backend.Handle());
    wallEnd = Chain::SystemMicroseconds();
    playing = false;
    reference.join();
    std::this_thread::sleep_for(1500ms);

    const Chain::Capture capture = Chain::ReadCapture(capturePath, MvSim::DefaultDeviceSet());
    std::vector<double> periods;
    std::size_t framesInWindow = 0;
    std::size_t fewestFrames = SIZE_MAX;
    for (const auto& device : capture.devices) {
        std::size_t count = 0;
        for (std::size_t i = 1; i < device.second.size(); ++i) {
            // A period counts only when both frames of the pair lie between play start and the end
            // sample. fewestFrames keeps the smallest such count over all devices and stays
            // SIZE_MAX when no device was captured.
            if (device.second[i - 1].time < playStart || device.second[i].time > wallEnd)
                continue;
            periods.push_back(static_cast<double>(device.second[i].time - device.second[i - 1].time) / 1000.0);
            ++count;
        }
        fewestFrames = std::min(fewestFrames, count);
        for (const Chain::CaptureFrame& frame : device.second)
            framesInWindow += frame.time >= wallWarm && frame.time <= wallEnd && device.first == "vest";
    }
    std::vector<double> latencies;
    std::size_t unseen = 0;
    for (const Sent& command : sent) {
        const auto found = capture.devices.find(Chain::BenchDevice(command.command));
        bool seen = false;
        if (found != capture.devices.end()) {
            for (const Chain::CaptureFrame& frame : found->second) {
                // The first sounding frame at or after the send ends the search. It gives a
                // latency only when it comes within one second; otherwise the command counts as
                // unseen.
                if (frame.time >= command.at && frame.sounding) {
                    if (frame.time - command.at < 1000000) {
                        latencies.push_back(static_cast<double>(frame.time - command.at) / 1000.0);
                        seen = true;
                    }
                    break;
                }
            }
        }
        unseen += !seen;
    }

    // The loop sleeps whole milliseconds without catch-up, so its period is the sleep's own: it is
    // judged against a bare 30 ms sleep measured over the same time on the same machine.
    const double median = Percentile(periods, 0.5);
    const double p99 = Percentile(periods, 0.99);
    const double sleepMedian = Percentile(referencePeriods, 0.5);
    const double sleepP99 = Percentile(referencePeriods, 0.99);
    // The period goal needs at least 2000 periods on every device.
    const bool enoughFrames = fewestFrames >= 2000 && fewestFrames != SIZE_MAX;
    std::printf("\nframe period over %zu frames per device (%zu devices, %zu frames captured, %zu undecodable%s%s)\n",
                fewestFrames == SIZE_MAX ? 0 : fewestFrames, capture.devices.size(), capture.frames,
                capture.undecodable, capture.undecodable ? ": " : "", capture.firstProblem.c_str());
    std::printf("  frame loop:                    median %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms\n", median,
                Percentile(periods, 0.95), p99, Percentile(periods, 1.0));
    std::printf("  bare 30 ms sleep, same run:    median %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                sleepMedian, Percentile(referencePeriods, 0.95), sleepP99, Percentile(referencePeriods, 1.0));
    std::printf("  loop minus sleep: median %+.2f ms, p99 %+.2f ms   [both within 0.5 ms, over >= 2000 frames: %s]\n",
                median - sleepMedian, p99 - sleepP99,
                Verdict(std::fabs(median - sleepMedian) <= 0.5 && std::fabs(p99 - sleepP99) <= 0.5 && enoughFrames));
    const double latency95 = Percentile(latencies, 0.95);
    std::printf("command latency, write to first frame that sounds on the target, over %zu commands (%zu not seen)\n",
                latencies.size(), unseen);
    // The latency goal is a p95 no greater than the median frame period plus 5 ms, with no command
    // unseen.
    std::printf("  median %.2f ms, p95 %.2f ms, max %.2f ms   [p95 <= period + 5 = %.2f: %s]\n",
                Percentile(latencies, 0.5), latency95, Percentile(latencies, 1.0), median + 5.0,
                Verdict(latency95 <= median + 5.0 && unseen == 0));
    // Share of one core: 1.2 s of CPU over 60 s of wall time gives 2%; the result is NaN when a
    // sample is missing.
    const double cpuShare = cpuWarm >= 0 && cpuEnd >= 0 && wallEnd > wallWarm
        ? 100.0 * static_cast<double>(cpuEnd - cpuWarm) / static_cast<double>(wallEnd - wallWarm)
        : NAN;
    const double cpuPerFrame = framesInWindow > 0 ? static_cast<double>(cpuEnd - cpuWarm) / framesInWindow / 1000.0 : NAN;
    std::printf("backend CPU time in steady state: %.2f%% of one core, %.3f ms per frame   [<= 2%%: %s]\n",
                cpuShare, cpuPerFrame, Verdict(cpuShare <= 2.0));
    std::fflush(stdout);

    // Private bytes over cycles of load, active, play and unload of a 10-material profile: the
    // growth over the given cycles, counted from the end of 20 cycles that let the heap settle.
    const std::string game = Chain::kCycleGame;
    const MemoryProbe first = PrivateBytes(backend.Handle(), settings.vornel);
    long long baseline = -1, highest = 0, last = 0;
    // Twenty settling cycles run first, or none when no cycles were asked for.
    const int settle = settings.cycles > 0 ? 20 : 0;
    const int total = settle + settings.cycles;
    std::printf("%s over %d + %d cycles of load, active, play, unload (%s): start %.3f MB\n", first.what, settle,
                settings.cycles, game.c_str(), static_cast<double>(first.bytes) / 1e6);
    for (int cycle = 1; cycle <= total; ++cycle) {
        for (const std::string& text : {"load;" + game, "active;" + game,
                                        "play;K" + std::to_string(cycle % 10), "unload;" + game}) {
            // The count includes the command about to be sent, so before each send the writer
            // waits until at most 40 sent commands are unread.
            if (!receipts.WaitUntil(++sentCount, 40)) {
                std::fprintf(stderr, "ChainBench: the backend stopped reading its ring at cycle %d\n", cycle);
                return 1;
            }
            ring.Send(text);
        }
        // Samples are taken at the end of settling, every 100 cycles after it and at the last
        // cycle: with 1000 cycles, at 20, 120, ..., 1020. Each sample first waits until every
        // command is read, then 100 ms more.
        if (cycle >= settle && ((cycle - settle) % 100 == 0 || cycle == total)) {
            receipts.WaitUntil(sentCount, 0);
            std::this_thread::sleep_for(100ms);
            last = PrivateBytes(backend.Handle(), settings.vornel).bytes;
            if (cycle == settle)
                baseline = last;
            highest = std::max(highest, last);
            std::printf("  after %4d cycles: %.3f MB\n", cycle, static_cast<double>(last) / 1e6);
            std::fflush(stdout);
        }
    }
    if (settings.cycles > 0) {
        // Growth is measured from the settled baseline to the highest sample, not the last,
        // against the 64 KB goal.
        const long long growth = highest - baseline;
        std::printf("  growth over the %d cycles after the first %d: %.1f KB (highest), %.1f KB (last)   "
                    "[<= 64 KB: %s]\n",
                    settings.cycles, settle, static_cast<double>(growth) / 1024.0,
                    static_cast<double>(last - baseline) / 1024.0, Verdict(growth <= 64 * 1024));
    }

    // After "3" is sent on the backend's input, its exit code, awaited for up to 60 s, decides the
    // result.
    backend.Send("3\n");
    const DWORD code = backend.WaitExit(60s);
    std::printf("backend ended with exit code %lu\n", code);
    return code == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    Settings settings;
    // Bad arguments print the usage line and return 2.
    if (!Parse(argc, argv, settings)) {
        std::fputs("usage: ChainBench <Vornel.exe> <SDK install folder> <scratch folder> [--seconds S] "
                   "[--interval MS] [--cycles N]\n",
                   stderr);
        return 2;
    }
    return Run(settings);
}
