// Keeps the library non-empty until the runtime model lands.
namespace Pellora { namespace HapticRenderer { void PlaceholderRuntime() {} } }
