#pragma once
// The game profiles the chain measurements and robustness runs play: written into a profile root
// ("../HapticFolders/" of the backend's working folder) so that every run starts from known text.
#include <filesystem>
#include <string>
#include <vector>

namespace Chain {

// One default wearable of the simulated SDK and the profile targets that reach it alone.
struct WearableTarget {
    std::string device;
    std::string targeting; // JSON array of the profile's targets
};
const std::vector<WearableTarget>& WearableTargets();

// A version 5 material: constant amplitude at 150 Hz for lengthSeconds.
std::string ConstantMaterial(double lengthSeconds, double amplitude);

// kBenchGame: 32 commands "C00".."C31", command k on wearable k % 8, each with its own material of
// 0.1 s; the second half loops 3 times.
inline const char* const kBenchGame = "ChainBench32";
constexpr int kBenchCommands = 32;
std::string BenchCommand(int k);
const std::string& BenchDevice(int k);
bool BenchLoops(int k);

// kCycleGame: 10 commands "K0".."K9", one material each, all on the vest.
inline const char* const kCycleGame = "ChainCycle10";

// Writes both games under root (the HapticFolders folder).
void WriteProfiles(const std::filesystem::path& root);

} // namespace Chain
