/*
 * Stores both registry install folders as the loader's configuration, then creates the SDK root;
 * an exception while building that configuration returns E_FAIL before CreateApi runs.
 */
#include "providers/morvane/LoadHapticsApi.h"

#include "providers/morvane/ApiConfig.h"
#include "providers/morvane/CMvPelloraApi.h"
#include "providers/morvane/SdkLocator.h"

HRESULT LoadHapticsApi(std::unique_ptr<MvPellora>& owner)
{
    try {
        ApiConfig config;
        config.m_installDirPlatform = ReadInstallDir("SOFTWARE\\Pellora\\Morvane", "InstallDir");
        config.m_installDirVendor = ReadInstallDir("SOFTWARE\\Morvane\\Pellora", "InstallDir");
        SetApiConfig(config);
    } catch (...) {
        return E_FAIL;
    }
    return CreateApi(owner);
}
