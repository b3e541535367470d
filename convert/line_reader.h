#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Calls onLine for each line of the stream, without its "\n" or "\r\n";
// a last line without a final newline counts too. Memory holds one read
// buffer and the longest line, whatever the size of the input. Returns
// false on a read error.
template <class OnLine>
bool ForEachLine(std::FILE* stream, OnLine&& onLine)
{
    constexpr std::size_t kReadSize = 1 << 16;
    auto withoutCarriageReturn = [](std::string_view line) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        return line;
    };
    std::vector<char> buffer(kReadSize);
    // The start of a line that the last read cut off.
    std::string pending;
    bool pendingLine = false;
    for (;;) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), stream);
        if (count == 0) {
            break;
        }
        std::string_view chunk(buffer.data(), count);
        while (!chunk.empty()) {
            const std::size_t newline = chunk.find('\n');
            if (newline == std::string_view::npos) {
                pending.append(chunk);
                pendingLine = true;
                break;
            }
            if (pendingLine) {
                pending.append(chunk.substr(0, newline));
                onLine(withoutCarriageReturn(pending));
                pending.clear();
                pendingLine = false;
            } else {
                onLine(withoutCarriageReturn(chunk.substr(0, newline)));
            }
            chunk.remove_prefix(newline + 1);
        }
    }
    if (std::ferror(stream)) {
        return false;
    }
    if (pendingLine) {
        onLine(withoutCarriageReturn(pending));
    }
    return true;
}
