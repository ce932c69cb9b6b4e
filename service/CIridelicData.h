#pragma once
// Owner of the command ring's named mapping and of its view.
#include "service/CommandRing.h"

#include <windows.h>

namespace Vornel {

class CIridelicData {
public:
    CIridelicData() = default;
    CIridelicData(const CIridelicData&) = delete;
    CIridelicData& operator=(const CIridelicData&) = delete;
    ~CIridelicData();

    // Creates or opens the mapping with Everyone's access, maps it and zeroes it: 0 when created,
    // ERROR_ALREADY_EXISTS when it existed, another error when there is no usable view.
    DWORD Create();
    // The view; throws std::runtime_error when there is none.
    CommandRing* GetData();

private:
    void Release();

    HANDLE m_hMapping = nullptr;
    CommandRing* m_pData = nullptr;
};

} // namespace Vornel
