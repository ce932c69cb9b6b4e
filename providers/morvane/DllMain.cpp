// The plug-in's entry point: nothing to do for any reason; the globals set themselves up and
// release in order on their own.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
