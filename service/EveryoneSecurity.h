#pragma once
// Security for the ring and its event: one DACL entry granting Everyone all access, so the lighting
// SDK's side can open both whatever account it runs under. Everything it writes is untrusted.
#include <windows.h>

namespace Vornel {

// Fills attributes (length, not inheritable) and, when every step succeeds, its security
// descriptor; otherwise the descriptor stays null and objects get default security. Always 0.
int CreateEveryoneSecurityDescriptor(SECURITY_ATTRIBUTES* attributes);

// Frees what CreateEveryoneSecurityDescriptor allocated; objects created with it keep their copy.
void FreeEveryoneSecurityDescriptor(SECURITY_ATTRIBUTES* attributes);

} // namespace Vornel
