/*
 * Builds SECURITY_ATTRIBUTES whose descriptor holds a DACL with one entry granting the world SID
 * the access mask, and frees them again. The descriptor is absolute: it points at the ACL rather
 * than holding it. Create therefore leaves both allocated, and Free reads the ACL back from the
 * descriptor before releasing each with LocalFree. A null descriptor makes Free return at once.
 */
#include "service/EveryoneSecurity.h"

#include <aclapi.h>

namespace Vornel {

namespace {

constexpr DWORD kSidBufferBytes = 68;              // the largest SID
constexpr DWORD kEveryoneAccess = 0x101FFFFF;      // generic all, all standard and specific rights

} // namespace

int CreateEveryoneSecurityDescriptor(SECURITY_ATTRIBUTES* attributes)
{
    attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
    attributes->lpSecurityDescriptor = nullptr;
    attributes->bInheritHandle = FALSE;

    BYTE sid[kSidBufferBytes] = {};
    DWORD sidSize = sizeof(sid);
    if (!CreateWellKnownSid(WinWorldSid, nullptr, sid, &sidSize))
        return 0;

    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = kEveryoneAccess;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // SetEntriesInAclW copies the SID into the ACL it allocates, so this stack buffer need not
    // outlive the call.
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid);

    PACL acl = nullptr;
    if (SetEntriesInAclW(1, &access, nullptr, &acl) != ERROR_SUCCESS)
        return 0;

    const auto descriptor = static_cast<PSECURITY_DESCRIPTOR>(LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH));
    if (descriptor != nullptr && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)
        && SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE) && IsValidSecurityDescriptor(descriptor)) {
        attributes->lpSecurityDescriptor = descriptor;
        return 0;
    }
    // After any failed step neither allocation is kept, and the attributes go out with a null
    // descriptor.
    LocalFree(descriptor);
    LocalFree(acl);
    return 0;
}

void FreeEveryoneSecurityDescriptor(SECURITY_ATTRIBUTES* attributes)
{
    const PSECURITY_DESCRIPTOR descriptor = attributes->lpSecurityDescriptor;
    if (descriptor == nullptr)
        return;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    // The ACL is only referenced by the descriptor, so it is released here rather than with the
    // descriptor.
    if (GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) && present)
        LocalFree(acl);
    LocalFree(descriptor);
    attributes->lpSecurityDescriptor = nullptr;
}

} // namespace Vornel
