#include "providers/morvane/SdkLocator.h"

// No registry natively: the library is named by VORNEL_MVPELLORA_LIBRARY or lies beside the
// executable (CMvPelloraApiPosix.cpp).
std::string ReadInstallDir(const std::string&, const std::string&)
{
    return std::string();
}
