#pragma once
// A console for the pilot menu in tests: input given up front, output collected under a lock so a
// test may read it while the pilot thread writes.
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

class PilotConsole {
public:
    explicit PilotConsole(const std::string& input) : in(input), out(&buffer_) {}

    std::string Output() const { return buffer_.Text(); }

    std::istringstream in;
    std::ostream out;

private:
    class LockedBuffer final : public std::streambuf {
    public:
        std::string Text() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return text_;
        }

    protected:
        int_type overflow(int_type c) override
        {
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                std::lock_guard<std::mutex> lock(mutex_);
                text_.push_back(traits_type::to_char_type(c));
            }
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            std::lock_guard<std::mutex> lock(mutex_);
            text_.append(s, static_cast<std::size_t>(n));
            return n;
        }

    private:
        mutable std::mutex mutex_;
        std::string text_;
    };

    LockedBuffer buffer_;
};
