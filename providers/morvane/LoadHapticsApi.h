#pragma once
// The one entry of the vendor SDK loader: finds MvPellora.dll, checks and loads it, and fills
// owner with a ready SDK root (which owns the library). S_OK, or E_FAIL with owner unchanged and
// no library left loaded.
#include "providers/morvane/sdk/MvPellora.h"

HRESULT LoadHapticsApi(std::unique_ptr<MvPellora>& owner);
