#pragma once
// The SDK install folders found in the registry: one process-wide copy, replaced by each
// LoadHapticsApi and read when the library is searched for.
#include <string>

struct ApiConfig {
    std::string m_installDirPlatform; // "InstallDir" under SOFTWARE\Pellora\Morvane
    std::string m_installDirVendor;   // "InstallDir" under SOFTWARE\Morvane\Pellora
};

extern ApiConfig apiConfig;

// Copies both folders into apiConfig; 0.
int SetApiConfig(const ApiConfig& config);
