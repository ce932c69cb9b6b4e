#include "service/ProfileFiles.h"

namespace Vornel {

namespace {

std::size_t WriteBytes(const void* data, std::size_t size, std::size_t count, std::FILE* file)
{
    return std::fwrite(data, size, count, file);
}

} // namespace

FileBytesWriter fileBytesWriter = &WriteBytes;

bool WriteAndClose(std::FILE* file, const std::string& text)
{
    const bool written = fileBytesWriter(text.data(), 1, text.size(), file) == text.size();
    // A full disk may only show when the buffer is flushed, or when the file is closed.
    const bool flushed = written && std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return flushed && closed;
}

} // namespace Vornel
