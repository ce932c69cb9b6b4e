// A dependency of the simulated SDK's "with-dep" variant, built twice: the copy beside the SDK and
// a decoy, told apart by MVSIM_DEP_ORIGIN. It shows from where a loader lets the SDK's own
// imports be found.
#if defined(_WIN32)
#define MVSIM_DEP_API __declspec(dllexport)
#else
#define MVSIM_DEP_API __attribute__((visibility("default")))
#endif

extern "C" MVSIM_DEP_API const char* MvSimDependencyOrigin()
{
    return MVSIM_DEP_ORIGIN;
}
