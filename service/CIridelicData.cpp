/*
 * Creates or opens the named command-ring mapping, maps one ring-sized view and zeroes it. Release
 * unmaps and closes, and it runs first in Create and in the destructor, so one object holds at
 * most one mapping.
 */
#include "service/CIridelicData.h"

#include "service/EveryoneSecurity.h"

#include <cstring>
#include <stdexcept>

namespace Vornel {

CIridelicData::~CIridelicData()
{
    Release();
}

void CIridelicData::Release()
{
    // Each pointer is cleared only when its release succeeded.
    if (m_pData != nullptr && UnmapViewOfFile(m_pData))
        m_pData = nullptr;
    if (m_hMapping != nullptr && CloseHandle(m_hMapping))
        m_hMapping = nullptr;
}

DWORD CIridelicData::Create()
{
    Release();
    SECURITY_ATTRIBUTES attributes;
    CreateEveryoneSecurityDescriptor(&attributes);
    m_hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof(CommandRing),
                                    kRingMappingName);
    DWORD result = GetLastError(); // 0 or ERROR_ALREADY_EXISTS on success; read before anything else
    FreeEveryoneSecurityDescriptor(&attributes);
    if (m_hMapping == nullptr)
        return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS ? ERROR_INVALID_HANDLE : result;

    // A mapping that another program made smaller cannot be viewed whole: no view, no ring.
    m_pData = static_cast<CommandRing*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(CommandRing)));
    if (m_pData == nullptr) {
        result = GetLastError();
        Release();
        return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS ? ERROR_NOT_ENOUGH_MEMORY : result;
    }
    // The view is zeroed also when the mapping existed, so a ring another process had filled
    // starts empty.
    std::memset(m_pData, 0, sizeof(CommandRing));
    return result;
}

CommandRing* CIridelicData::GetData()
{
    if (m_pData == nullptr)
        throw std::runtime_error("CIridelicData::m_pData not valid");
    return m_pData;
}

} // namespace Vornel
