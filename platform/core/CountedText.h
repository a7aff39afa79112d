#pragma once
// A counted text: how the host hands a text to a plug-in export as a single
// pointer. The pointer addresses the characters (code-page-949 bytes); the
// four bytes before them hold the length as a 32-bit integer, the four bytes
// before those a 32-bit reference count, and a zero byte follows the last
// character. A negative reference count marks a constant, whose block is
// never touched; otherwise the callee holds one reference while it works
// (CountedTextReference). A null pointer is the empty text.
//
//   [ref count:int32][length:int32][bytes ...][0]
//                                   ^ the pointer passed

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace counted_text_layout {
constexpr std::ptrdiff_t lengthOffset = -4;
constexpr std::ptrdiff_t refCountOffset = -8;
constexpr std::int32_t constantRefCount = -1;

inline std::int32_t readInt(const char *at)
{
    std::int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void writeInt(char *at, std::int32_t value)
{
    std::memcpy(at, &value, sizeof value);
}
} // namespace counted_text_layout

// The host's side: owns one block laid out as above.
class CountedText
{
public:
    // A constant (reference count -1) holding a copy of bytes.
    static CountedText constant(const QByteArray &bytes)
    {
        return CountedText(bytes, counted_text_layout::constantRefCount);
    }

    // The pointer to pass to an export; valid while this object lives.
    const char *data() const { return reinterpret_cast<const char *>(m_block.get()) + headerSize; }

private:
    static constexpr std::size_t headerSize = 8;

    CountedText(const QByteArray &bytes, std::int32_t refCount)
    {
        if (bytes.size() > INT32_MAX)
            throw std::length_error("text too long for a counted text");
        const std::size_t length = std::size_t(bytes.size());
        // Whole 32-bit words, so that the counts are aligned.
        const std::size_t words = (headerSize + length + 1 + 3) / 4;
        m_block = std::make_unique<std::int32_t[]>(words);
        char *chars = reinterpret_cast<char *>(m_block.get()) + headerSize;
        counted_text_layout::writeInt(chars + counted_text_layout::refCountOffset, refCount);
        counted_text_layout::writeInt(chars + counted_text_layout::lengthOffset, std::int32_t(length));
        if (length > 0)
            std::memcpy(chars, bytes.constData(), length);
        chars[length] = '\0';
    }

    std::unique_ptr<std::int32_t[]> m_block;
};

// The plug-in's side: reading a counted text it was given.

inline std::int32_t countedRefCount(const char *text)
{
    return text ? counted_text_layout::readInt(text + counted_text_layout::refCountOffset)
                : counted_text_layout::constantRefCount;
}

// A copy of the characters (without the closing zero), or nothing when the
// length does not match them: a negative length, a zero byte before the
// length runs out, or no zero right after it. The closing zero is the only
// end the block is sure to have, so nothing beyond the first zero byte is
// ever read, however large the length claims to be.
inline std::optional<QByteArray> countedBytes(const char *text)
{
    if (!text)
        return QByteArray();
    const std::int32_t length = counted_text_layout::readInt(text + counted_text_layout::lengthOffset);
    if (length < 0)
        return std::nullopt;
    const std::size_t found = strnlen(text, std::size_t(length));
    if (found != std::size_t(length) || text[found] != '\0')
        return std::nullopt;
    return QByteArray(text, length);
}

// Holds one reference to a counted text for the life of the scope: adds it
// on entry, drops it on every way out. Constants are left untouched. The
// block belongs to the host, so dropping never frees it.
class CountedTextReference
{
public:
    explicit CountedTextReference(const char *text)
        : m_text(countedRefCount(text) >= 0 ? const_cast<char *>(text) : nullptr)
    {
        adjust(+1);
    }
    ~CountedTextReference() { adjust(-1); }
    CountedTextReference(const CountedTextReference &) = delete;
    CountedTextReference &operator=(const CountedTextReference &) = delete;

private:
    void adjust(std::int32_t by)
    {
        if (!m_text)
            return;
        char *count = m_text + counted_text_layout::refCountOffset;
        counted_text_layout::writeInt(count, counted_text_layout::readInt(count) + by);
    }

    char *m_text;
};
