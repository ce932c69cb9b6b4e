// Keeps the library non-empty until the materials model lands.
namespace Pellora { namespace HapticRenderer { void PlaceholderMaterials() {} } }
