#pragma once

#include <cstddef>
#include <optional>
#include <vector>

class Dialog;

// A block of text for the clipboard: the text's UTF-8 bytes and a zero
// byte.
class TextBlock {
public:
    // Empty when the memory cannot be had.
    static std::optional<TextBlock> Allocate(std::size_t size);
    char* Data() { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    friend class ClipboardSession;
    explicit TextBlock(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}
    std::vector<char> m_bytes;
};

// The clipboard opened for one window. One session at a time can hold it
// open; closing publishes what was placed to the system clipboard. The
// destructor closes a session that is still open.
class ClipboardSession {
public:
    ClipboardSession() = default;
    ~ClipboardSession();
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    // false when another session holds the clipboard open.
    bool Open(Dialog& owner);
    // Removes what the clipboard held and makes the owner its owner.
    void Empty();
    // The clipboard takes the block; it stays there until the next Empty.
    void SetTextBlock(TextBlock block);
    void Close();

    // The text block that this process last placed, while nothing has
    // emptied the clipboard since.
    static std::optional<std::vector<char>> PlacedTextBlock();
    static const Dialog* Owner();

private:
    bool m_open = false;
};
