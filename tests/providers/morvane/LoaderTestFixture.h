#pragma once
// Points the SDK loader at a simulated SDK install folder: through the vendor's "InstallDir"
// registry value on Windows, through VORNEL_MVPELLORA_LIBRARY natively. Starts without any
// outside device set, registry value or library variable.
#include "SdkTestSupport.h"

#if defined(_WIN32)
#include "InstallDirRegistry.h"
#endif

#include <gtest/gtest.h>

#include <memory>
#include <string>

class LoaderTest : public ::testing::Test {
protected:
    // A simulated SDK's install folder: "" for the default one, else a variant's name.
    static std::string SdkFolder(const std::string& variant)
    {
        return variant.empty() ? std::string(MVSIM_DEFAULT_FOLDER) : std::string(MVSIM_VARIANTS_FOLDER) + "/" + variant;
    }

    // The folder the loader loads the library from, as "SetDLLPath" receives it.
    static std::string LibraryFolder(const std::string& installFolder)
    {
#if defined(_WIN32)
        return installFolder + "\\Debug\\x64";
#else
        return installFolder + "/Debug/x64";
#endif
    }

    void UseSdk(const std::string& installFolder)
    {
#if defined(_WIN32)
        ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, installFolder));
#else
        m_library.reset(); // restores first, so the new value is the one left
        m_library = std::make_unique<MvSimTest::ScopedEnvironment>("VORNEL_MVPELLORA_LIBRARY",
                                                                   installFolder + "/Debug/x64/libMvPellora.so");
#endif
    }

    MvSimTest::ScopedEnvironment m_devices{"VORNEL_MVPELLORA_DEVICES", ""};
#if defined(_WIN32)
    InstallDirRegistry m_registry;
#else
    MvSimTest::ScopedEnvironment m_noLibrary{"VORNEL_MVPELLORA_LIBRARY", ""};
    std::unique_ptr<MvSimTest::ScopedEnvironment> m_library;
#endif
};
