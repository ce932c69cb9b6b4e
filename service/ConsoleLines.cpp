/*
 * Routes both streams through buffers without a put area, so every character reaches Append.
 * Append keeps one pending string per thread id under m_mutex and writes up to that string's last
 * line end to the saved narrow buffer. Wide text is narrowed first and joins the same string, so a
 * thread's two streams keep their order. Pending text also goes out on Flush, past 64 KiB, or at
 * destruction, which then gives both streams their original buffers back.
 */
#include "service/ConsoleLines.h"

#include <climits>
#include <cwchar>

namespace Vornel {

namespace {

// Text a thread prints without line end or flush is written anyway beyond this, so that no
// thread can grow its pending text without bound.
constexpr std::size_t kMaxPending = 64 * 1024;

} // namespace

// No put area: every character reaches overflow or xsputn, which hand it on under the lock.
template <typename CharT>
class ConsoleLines::Buffer final : public std::basic_streambuf<CharT> {
public:
    explicit Buffer(ConsoleLines& owner) : m_owner(owner) {}

protected:
    using Traits = typename std::basic_streambuf<CharT>::traits_type;
    using IntType = typename std::basic_streambuf<CharT>::int_type;

    IntType overflow(IntType c) override
    {
        // Overflow with eof writes nothing; not_eof reports success, since returning eof would
        // mark the stream failed.
        if (Traits::eq_int_type(c, Traits::eof()))
            return Traits::not_eof(c);
        const CharT ch = Traits::to_char_type(c);
        m_owner.Append(&ch, 1);
        return c;
    }

    std::streamsize xsputn(const CharT* text, std::streamsize count) override
    {
        if (count > 0)
            m_owner.Append(text, static_cast<std::size_t>(count));
        // Returning count tells the stream everything was taken; a zero count appends nothing.
        return count;
    }

    int sync() override
    {
        // std::flush and std::endl land here, writing only the calling thread's pending text.
        m_owner.Flush();
        return 0;
    }

private:
    ConsoleLines& m_owner;
};

ConsoleLines::ConsoleLines(std::ostream& narrow, std::wostream& wide)
    : m_narrow(narrow), m_wide(wide), m_target(narrow.rdbuf()), m_savedWide(wide.rdbuf()),
      m_narrowBuffer(std::make_unique<Buffer<char>>(*this)),
      m_wideBuffer(std::make_unique<Buffer<wchar_t>>(*this))
{
    // Flushing before the swap sends text already held in the old buffers out ahead of anything
    // routed through the new ones.
    m_narrow.flush();
    m_wide.flush();
    m_narrow.rdbuf(m_narrowBuffer.get());
    m_wide.rdbuf(m_wideBuffer.get());
}

ConsoleLines::~ConsoleLines()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Leftovers are written in the map's thread-id order, not in the order they were printed.
        for (const auto& entry : m_pending)
            WriteLocked(entry.second);
        m_pending.clear();
    }
    m_narrow.rdbuf(m_target);
    m_wide.rdbuf(m_savedWide);
}

void ConsoleLines::Append(const char* text, std::size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string& pending = m_pending[std::this_thread::get_id()];
    pending.append(text, count);
    // Example: pending "ab\ncd" writes "ab\n" and keeps "cd"; past 64 KiB everything goes, partial
    // line included.
    const std::size_t lastLineEnd = pending.rfind('\n');
    if (pending.size() > kMaxPending) {
        WriteLocked(pending);
        pending.clear();
    } else if (lastLineEnd != std::string::npos) {
        WriteLocked(pending.substr(0, lastLineEnd + 1));
        pending.erase(0, lastLineEnd + 1);
    }
    // Dropping the empty entry keeps the map from growing with threads that have ended.
    if (pending.empty())
        m_pending.erase(std::this_thread::get_id());
}

void ConsoleLines::Append(const wchar_t* text, std::size_t count)
{
    // The wide stream carries the program's own ASCII messages; anything else is narrowed as the
    // C library would, '?' where it cannot.
    std::string narrowed;
    narrowed.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<unsigned long>(text[i]) < 0x80) {
            narrowed.push_back(static_cast<char>(text[i]));
            continue;
        }
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        // Each character starts from a fresh state; on failure, (size_t)-1, a '?' takes its place.
        const std::size_t length = std::wcrtomb(bytes, text[i], &state);
        if (length == static_cast<std::size_t>(-1))
            narrowed.push_back('?');
        else
            narrowed.append(bytes, length);
    }
    Append(narrowed.data(), narrowed.size());
}

void ConsoleLines::Flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_pending.find(std::this_thread::get_id());
    if (found != m_pending.end()) {
        WriteLocked(found->second);
        m_pending.erase(found);
    }
    // Syncs the target even when this thread had nothing pending.
    m_target->pubsync();
}

void ConsoleLines::WriteLocked(const std::string& text)
{
    if (text.empty())
        return;
    m_target->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    m_target->pubsync();
}

} // namespace Vornel
